#include "int_float_converter.h"
#include "module_definition.h"

ZOL_DEFINE_MODULE(zol::FloatToIntConverter, "ZOL GuiFloat2GuiInt",
                  ZOL_ABOUT("ZOL GuiFloat To GuiInt - v1.1.0", "15-Dec-05",
                            "Converts floats to integers, and vice versa, dependant on choices made in the parameters.",
                            "The rounding is accurate to 5 decimal points.",
                            "Parameter changes reflect in the output immediately."));
