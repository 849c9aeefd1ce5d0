#pragma once
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

// The numbers of the JSON array named `name` in a command's output (null as NaN); empty when
// there is no such array.
inline std::vector<double> JsonNumbers(const std::string& json, const std::string& name) {
    std::vector<double> values;
    const size_t at = json.find("\"" + name + "\": [");
    if (at == std::string::npos) return values;
    const size_t begin = json.find('[', at) + 1;
    std::istringstream list(json.substr(begin, json.find(']', begin) - begin));
    for (std::string item; std::getline(list, item, ',');)
        values.push_back(item.find("null") != std::string::npos ? NAN : std::stod(item));
    return values;
}
