#include "bool_threshold_converter.h"
#include "module_definition.h"

ZOL_DEFINE_MODULE(zol::BoolToFloatConverter, "ZOL GuiBool2GuiFloat",
                  ZOL_ABOUT("ZOL GuiBool To GuiFloat - v1.1.0", "15-Dec-05",
                            "Converts booleans to floats, and vice versa, dependant on choices made in the parameters.",
                            "Parameter changes reflect in the output immediately."));
