#include "base/runtimeoptions.h"

RuntimeOptions& Runtime() {
    static RuntimeOptions options;
    return options;
}
