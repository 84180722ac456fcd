#include "int_float_converter.h"
#include "module_definition.h"

ZOL_DEFINE_MODULE(zol::IntToFloatConverter, "ZOL GuiInt2GuiFloat",
                  ZOL_ABOUT("ZOL GuiInt To GuiFloat - v1.1.0", "15-Dec-05",
                            "Converts integers to floats, and vice versa, dependant on choices made in the parameters.",
                            "The rounding is accurate to 5 decimal points.",
                            "Parameter changes reflect in the output immediately."));
