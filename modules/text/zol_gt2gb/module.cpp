#include "module_definition.h"
#include "text_bool_converter.h"

ZOL_DEFINE_MODULE(zol::TextToBoolConverter, "ZOL GuiText2GuiBool",
                  ZOL_ABOUT("ZOL GuiText To GuiBool - v1.1.0", "15-Dec-05",
                            "Converts text to booleans, and vice versa, dependant on choices made in the parameters.",
                            "If 'Interpret Text' is selected, then the output will be TRUE if 'true', 'yes' or 'on' is "
                            "input, or any words listed in 'Other TRUE Words'. This test is case insensitive.",
                            "If you would like your own words to be TRUE, enter a comma seperated list in the 'Other "
                            "TRUE Words' field. For example, to have the output equal TRUE if the user inputs 'snork' "
                            "or 'foo', then put 'snork,foo' in the 'Other TRUE Words' field.",
                            "Parameter changes reflect in the output immediately."));
