#include "list_to_int_converter.h"
#include "module_definition.h"

ZOL_DEFINE_MODULE(
    zol::ListToIntConverter, "ZOL GuiList2GuiInt",
    ZOL_ABOUT("ZOL GuiList To GuiInt - v1.1.1", "24-Dec-05",
              "Converts list choices to integers, and vice versa, dependant on choices made in the parameters.",
              "You can enter your own list in the 'List Choices' field. The format is 'word=value,word=value', etc. "
              "For example, you could put 'Ichi=1,Ni,San,Shi,Go,Ju=10' to count from 1 to 5, and 10, in Japanese. "
              "If no value is noted, then the value increases by one for each number, as shown in the example.",
              "Parameter changes reflect in the output immediately."));
