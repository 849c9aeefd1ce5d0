#pragma once
#include <functional>

namespace platform {

// A periodic timer on the window thread. The handler runs between events, never inside
// another handler, unless a handler itself waits with waitDispatching().
class Timer {
public:
    using Handler = std::function<void()>;
    virtual ~Timer() = default;
    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual int interval() const = 0;
    void setHandler(Handler handler) { handler_ = std::move(handler); }

protected:
    void fire() {
        if (handler_) handler_();
    }

private:
    Handler handler_;
};

} // namespace platform
