#pragma once
#include "data/kivdaten.h"

class t_elcglobalobject;

// What a new measurement record takes from the global settings: the report defaults word,
// the chart styles of channel X and Y and the default record template. The settings object
// must outlive the records made with it.
RecordDefaults RecordDefaultsOf(const t_elcglobalobject& settings);
