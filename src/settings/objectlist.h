#pragma once
#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// The copy of one list object: its own Clone() when it has one (so that a list of a base class
// copies the derived objects it holds), else its copy constructor; nothing for an object that
// can be neither cloned nor copied.
template <class T> std::unique_ptr<T> CloneListObject(const T& object) {
    if constexpr (requires {
                      { object.Clone() } -> std::convertible_to<std::unique_ptr<T>>;
                  })
        return object.Clone();
    else if constexpr (std::is_copy_constructible_v<T>)
        return std::make_unique<T>(object);
    else
        return nullptr;
}

// An owning list of objects with a current index (-1 = none) and a second index for the
// owner's use. Deleting an entry or clearing the list destroys its objects; before that each
// one passes through FreeItem, so a derived list can take leave of it. Reads by an index
// outside the list give nothing.
template <class T> class t_objectlist {
public:
    t_objectlist() = default;
    // Destroys the objects directly: FreeItem of a derived list no longer exists here.
    virtual ~t_objectlist() = default;
    t_objectlist(const t_objectlist&) = delete;
    t_objectlist& operator=(const t_objectlist&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    bool IsValidIndex(int index) const { return index >= 0 && index < Count(); }
    T* ItemAt(int index) const {
        return IsValidIndex(index) ? items_[static_cast<size_t>(index)].get() : nullptr;
    }
    T* Current() const { return ItemAt(current_); }
    int CurrentIndex() const { return current_; }
    int SecondIndex() const { return second_; }
    // Any index outside the list means none.
    void SetSecondIndex(int index) { second_ = IsValidIndex(index) ? index : -1; }

    int IndexOf(const T* object) const {
        for (int i = 0; i < Count(); ++i)
            if (items_[static_cast<size_t>(i)].get() == object) return i;
        return -1;
    }

    // Appends the object and makes it current; its index, or -1 for no object.
    int Add(std::unique_ptr<T> object) { return Insert(Count(), std::move(object)); }

    // Inserts at 0..Count (any other index appends) and makes the object current.
    int Insert(int index, std::unique_ptr<T> object) {
        if (!object) return -1;
        if (index < 0 || index > Count()) index = Count();
        items_.insert(items_.begin() + index, std::move(object));
        if (second_ >= index) ++second_;
        current_ = index;
        return index;
    }

    // A valid index becomes current; otherwise the current index is only pulled back into
    // the list (-1 when it is empty), never moved onto an entry it was not on.
    void Select(int index) {
        if (IsValidIndex(index))
            current_ = index;
        else
            current_ = clampIndex(current_);
    }

    // Destroys the object. The current index stays on its object, or, when that was the one
    // deleted, keeps its number as far as the list still reaches.
    void Delete(int index) {
        std::unique_ptr<T> object = Extract(index);
        if (object) FreeItem(std::move(object));
    }

    // Takes the object out without destroying it (the indexes follow as in Delete).
    std::unique_ptr<T> Extract(int index) {
        if (!IsValidIndex(index)) return nullptr;
        std::unique_ptr<T> object = std::move(items_[static_cast<size_t>(index)]);
        items_.erase(items_.begin() + index);
        if (index < current_) --current_;
        current_ = clampIndex(current_);
        if (index == second_)
            second_ = -1;
        else if (index < second_)
            --second_;
        return object;
    }

    // Swaps two entries; the indexes stay on their objects.
    void Exchange(int a, int b) {
        if (!IsValidIndex(a) || !IsValidIndex(b) || a == b) return;
        std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
        auto follow = [a, b](int& i) { i = i == a ? b : (i == b ? a : i); };
        follow(current_);
        follow(second_);
    }

    void Clear() {
        std::vector<std::unique_ptr<T>> items = std::move(items_);
        items_.clear();
        current_ = second_ = -1;
        for (auto& object : items)
            FreeItem(std::move(object));
    }

    // Called with every object the list removes by Delete or Clear; the object is destroyed
    // when this returns, unless an override keeps it.
    virtual void FreeItem(std::unique_ptr<T> object) { object.reset(); }
    // Lists with a layout of their own copy it here; a plain list has none.
    virtual void AssignLayout(const t_objectlist& other) { (void)other; }
    // The target is cleared and receives a copy of every object and both indexes.
    virtual void CopyTo(t_objectlist& target) const {
        if (&target == this) return;
        target.Clear();
        for (const auto& object : items_) {
            std::unique_ptr<T> copy = CloneListObject(*object);
            if (copy) target.items_.push_back(std::move(copy));
        }
        target.current_ = target.clampIndex(current_);
        target.second_ = target.IsValidIndex(second_) ? second_ : -1;
    }
    // A copy of the object at the index, or nothing.
    virtual std::unique_ptr<T> ItemCopy(int index) const {
        const T* object = ItemAt(index);
        return object ? CloneListObject(*object) : nullptr;
    }
    // A new empty list of the same class.
    virtual std::unique_ptr<t_objectlist> CloneEmpty() const {
        return std::make_unique<t_objectlist>();
    }

protected:
    int clampIndex(int index) const {
        if (items_.empty() || index < -1) return -1;
        return index >= Count() ? Count() - 1 : index;
    }

    std::vector<std::unique_ptr<T>> items_;
    int current_ = -1;
    int second_ = -1;
};

// An object list of texts, kept in the settings store as one comma-separated value.
class t_chararraylist : public t_objectlist<std::string> {
public:
    int Add(std::string_view text) {
        return t_objectlist::Add(std::make_unique<std::string>(text));
    }
    using t_objectlist::Add;
    // The text at the index; empty outside the list.
    std::string Text(int index) const;

    std::string Join(char separator) const;
    // Clears the list and adds every piece of the text.
    void Split(std::string_view text, char separator);

    // The whole list as one value (at most 1024 characters; only whole texts are written, a
    // text that would not fit is left out with all after it). Both return the number of
    // texts read or written. The section may hold a subsection after a "\".
    int LoadCommaList(int kind, std::string_view file, std::string_view section,
                      std::string_view key);
    int SaveCommaList(int kind, std::string_view file, std::string_view section,
                      std::string_view key) const;

    std::unique_ptr<t_objectlist> CloneEmpty() const override {
        return std::make_unique<t_chararraylist>();
    }
};
