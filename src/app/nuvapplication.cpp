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
    case TitleKind::Name:
        return name_;
    case TitleKind::NameVersion:
        return withVersion(name_);
    case TitleKind::NameVersionSystem:
        return withVersion(name_) + " - " + system;
    case TitleKind::Version:
        return version_;
    case TitleKind::Date:
        return date_;
    case TitleKind::Name2:
        return name2_;
    case TitleKind::Name2Version:
        return name2_ + " - " + version_;
    case TitleKind::Name2VersionSystem:
        return name2_ + " - " + version_ + " - " + system;
    default:
        return {};
    }
}
