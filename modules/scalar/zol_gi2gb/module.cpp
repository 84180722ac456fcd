#include "bool_threshold_converter.h"
#include "module_definition.h"

ZOL_DEFINE_MODULE(
    zol::IntToBoolConverter, "ZOL GuiInt2GuiBool",
    ZOL_ABOUT("ZOL GuiInt To GuiBool - v1.1.0", "15-Dec-05",
              "Converts integers to booleans, and vice versa, dependant on choices made in the parameters.",
              "Parameter changes reflect in the output immediately."));
