#include "module_definition.h"
#include "text_to_list_converter.h"

ZOL_DEFINE_MODULE(
    zol::TextToListConverter, "ZOL GuiText2GuiList",
    ZOL_ABOUT("ZOL GuiText To GuiList - v1.2.0", "20-Aug-06",
              "Converts text to list choices, and vice versa, dependant on choices made in the parameters.",
              "If Interpret Text is selected in paramaters, then List Choices can be selected by their names, numbers "
              "(one..twenty), or ordinal position (first..twentieth), or from a list of word/value pairs you can "
              "enter in the 'Other Conversions' field. Any other words will put out the value 0 (zero).",
              "You can also enter your own word/value pairs in the 'Other Conversions' field. The format is "
              "'word=value,word=value', etc. For example, you could put 'I=1,II,III,IV,V,X=10' to count from 1 to "
              "5, and 10, in roman numerals. If no value is noted, then the value increases by one for each number, "
              "as shown in the example.",
              "The Update pin controls how the list is updated. Keep it off (FALSE) if the list this module is "
              "attached to does not change. Toggle it to TRUE momentarily to update the list immediately. Set it to "
              "TRUE constantly to keep the list up to date.",
              "Parameter changes reflect in the output immediately."));
