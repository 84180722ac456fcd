#include "module_definition.h"
#include "text_float_converter.h"

ZOL_DEFINE_MODULE(zol::TextToFloatConverter, "ZOL GuiText2GuiFloat",
                  ZOL_ABOUT("ZOL GuiText To GuiFloat - v1.1.0", "15-Dec-05",
                            "Converts text to floats, and vice versa, dependant on choices made in the parameters.",
                            "Parameter changes reflect in the output immediately."));
