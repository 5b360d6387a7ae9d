#include "Frameworks/VeskInspector/VIInspectionSet.h"
