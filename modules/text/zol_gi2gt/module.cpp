#include "module_definition.h"
#include "text_int_converter.h"

ZOL_DEFINE_MODULE(
    zol::IntToTextConverter, "ZOL GuiInt2GuiText",
    ZOL_ABOUT("ZOL GuiInt To GuiText - v1.1.0", "15-Dec-05",
              "Converts integers to text, and vice versa, dependant on choices made in the parameters.",
              "If 'Interpret Text' is selected in properties, then some common numeric words (one through twenty "
              "inclusive) will output the appropriate values. Any other words will put out the value 0 (zero).",
              "You can also enter your own word/value pairs in the 'Other Conversions' field. The format is "
              "'word=value,word=value', etc. For example, you could put 'Ichi=1,Ni,San,Shi,Go,Ju=10' to count from 1 "
              "to 5, and 10, in Japanese. If no value is noted, then the value increases by one for each number, as "
              "shown in the example.",
              "Parameter changes reflect in the output immediately."));
