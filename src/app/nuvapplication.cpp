#include "app/nuvapplication.h"

#include "base/textutil.h"

t_nuvapplication::t_nuvapplication(const std::string& productName, const std::string& versionValue,
                                   const std::string& systemName)
    : name_(std::string(TrimBlanks(productName))), name2_(name_), system_(systemName) {
    const std::string value = std::string(TrimBlanks(versionValue));
    const size_t first = value.find_first_of(" ;");
    const size_t last = value.find_last_of(" ;");
    version_ = value.substr(0, first);
    date_ = last == std::string::npos ? std::string() : value.substr(last + 1);
}

std::string t_nuvapplication::Title(int kind) const {
    auto withVersion = [this](const std::string& name) {
        return version_.empty() ? name : name + " - " + version_;
    };
    const std::string system = system_.empty() ? std::string("Unknown OS") : system_;
    switch (kind) {
    case 0:
        return name_;
    case 1:
        return withVersion(name_);
    case 2:
        return withVersion(name_) + " - " + system;
    case 4:
        return version_;
    case 6:
        return date_;
    case 10:
        return name2_;
    case 11:
        return name2_ + " - " + version_;
    case 12:
        return name2_ + " - " + version_ + " - " + system;
    default:
        return {};
    }
}
