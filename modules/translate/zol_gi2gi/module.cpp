#include "module_definition.h"
#include "translation_converter.h"

ZOL_DEFINE_MODULE(
    zol::IntToIntConverter, "ZOL GuiInt2GuiInt",
    ZOL_ABOUT("ZOL GuiInt To GuiInt - v1.1.0", "24-Dec-05",
              "Converts integers to integers, dependant on choices made in the parameters.",
              "You can enter your own 'translation' pairs in the 'Conversions 1' and 'Conversions 2' fields. The "
              "format is 'integer=integer,integer=integer', etc. For example, you could put '3=7,4=2,6=1,9=8' to "
              "give people headaches. If no value is noted, then the integer will be translated to '0'.",
              "There is no functional difference between 'Conversions 1' and 'Conversions 2'; both hold "
              "approximately 1000 characters. Both lists are joined together internally to make one list.",
              "'Interpret Direction' selects how the integers will be translated.",
              "Parameter changes reflect in the output immediately."));
