#include "module_definition.h"
#include "translation_converter.h"

ZOL_DEFINE_MODULE(
    zol::BoolToBoolConverter, "ZOL GuiBool2GuiBool",
    ZOL_ABOUT("ZOL GuiBool To GuiBool - v1.1.0", "24-Dec-05",
              "Converts booleans to booleans, dependant on choices made in the parameters.",
              "You can enter your own 'translation' pairs in the 'Conversions 1' and 'Conversions 2' fields. The "
              "format is 'boolean=boolean,boolean=boolean', etc. For example, you could put 'False=True,True=False' "
              "to invert the boolean. Why you would use this rather than a normal invert module, I have no clue... I "
              "just wanted to complete the series. >>grins<<",
              "There is no functional difference between 'Conversions 1' and 'Conversions 2'; both hold "
              "approximately 1000 characters. Both lists are joined together internally to make one list.",
              "Parameter changes reflect in the output immediately."));
