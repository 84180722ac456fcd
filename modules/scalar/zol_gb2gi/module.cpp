#include "bool_threshold_converter.h"
#include "module_definition.h"

ZOL_DEFINE_MODULE(
    zol::BoolToIntConverter, "ZOL GuiBool2GuiInt",
    ZOL_ABOUT("ZOL GuiBool To GuiInt - v1.1.0", "15-Dec-05",
              "Converts booleans to integers, and vice versa, dependant on choices made in the parameters.",
              "Parameter changes reflect in the output immediately."));
