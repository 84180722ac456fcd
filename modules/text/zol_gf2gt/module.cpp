#include "module_definition.h"
#include "text_float_converter.h"

ZOL_DEFINE_MODULE(zol::FloatToTextConverter, "ZOL GuiFloat2GuiText",
                  ZOL_ABOUT("ZOL GuiFloat To GuiText - v1.1.0", "15-Dec-05",
                            "Converts floats to text, and vice versa, dependant on choices made in the parameters.",
                            "Parameter changes reflect in the output immediately."));
