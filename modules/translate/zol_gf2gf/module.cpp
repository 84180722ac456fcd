#include "module_definition.h"
#include "translation_converter.h"

// The second paragraph is two sentences joined by one blank.
ZOL_DEFINE_MODULE(
    zol::FloatToFloatConverter, "ZOL GuiFloat2GuiFloat",
    ZOL_ABOUT("ZOL GuiFloat To GuiFloat - v1.1.0", "24-Dec-05",
              "Converts floats to floats, dependant on choices made in the parameters.",
              "You can enter your own 'translation' pairs in the 'Conversions 1' and 'Conversions 2' fields."
              " "
              "For example, you could put '3.4=7.2,4.3=2.0,6.9=1.1,9.5=8.9' to give people headaches.",
              "There is no functional difference between 'Conversions 1' and 'Conversions 2'; both hold "
              "approximately 1000 characters. Both lists are joined together internally to make one list.",
              "Parameter changes reflect in the output immediately."));
