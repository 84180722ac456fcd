#include "bool_threshold_converter.h"
#include "module_definition.h"

ZOL_DEFINE_MODULE(
    zol::FloatToBoolConverter, "ZOL GuiFloat2GuiBool",
    ZOL_ABOUT("ZOL GuiFloat To GuiBool - v1.1.0", "15-Dec-05",
              "Converts float values to booleans, and vice versa, dependant on choices made in the parameters.",
              "Parameter changes reflect in the output immediately."));
