#include "list_to_bool_converter.h"
#include "module_definition.h"

ZOL_DEFINE_MODULE(
    zol::ListToBoolConverter, "ZOL GuiList2GuiBool",
    ZOL_ABOUT("ZOL GuiList To GuiBool - v1.1.1", "28-Aug-06",
              "Converts list choices to booleans, and vice versa, dependant on choices made in the parameters.",
              "You can enter your own list in the 'List Choices' field. The format is 'word=value,word=value', etc, "
              "where 'value' is any non-zero number, 'true', 'yes', or 'on' for TRUE values, and anything else for "
              "FALSE. For example, you could put 'Aye=TRUE,Nay=FALSE' to use as your true/false pair. If no value is "
              "noted, then the value is determined from the 'Other choices are' list.",
              "Parameter changes reflect in the output immediately."));
