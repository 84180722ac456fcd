#include "list_to_text_converter.h"
#include "module_definition.h"

ZOL_DEFINE_MODULE(
    zol::ListToTextConverter, "ZOL GuiList2GuiText",
    ZOL_ABOUT("ZOL GuiList To GuiText - v1.1.0", "16-Dec-05",
              "Converts list choices to text, and vice versa, dependant on choices made in the parameters.",
              "You can enter your own list in the 'List Choices' field. The format is 'word=value,word=value', etc. "
              "For example, you could put 'Ichi=One,Ni=Two,San=Three,Shi=Four,Go=Five,Ju=Ten' to convert some "
              "Japanese numbers to their English equivalents. If no value is noted, then the value is the same (Foo "
              "is the same as Foo=Foo).",
              "If Interpret Text is selected in paramaters, then List Choices can be selected by their names, ordinal "
              "position (first..twentieth), or from a list of word/value pairs you can enter in the 'Other "
              "Conversions' field. If you are choosing by 'Index,' the words 'one' through 'twenty' also are "
              "interpreted. Any unknown value will select the first choice on the list.",
              "You can also enter your own word/value pairs in the 'Other Conversions' field in the same manner as "
              "the list.",
              "'Retrieve List Text' returns the name of the choice in the list instead of it's appropriate 'value' "
              "text.",
              "Parameter changes reflect in the output immediately."));
