#include "bool_to_list_converter.h"
#include "module_definition.h"

ZOL_DEFINE_MODULE(zol::BoolToListConverter, "ZOL GuiBool2GuiList",
                  ZOL_ABOUT("ZOL GuiBool To GuiList - v1.2.0", "20-Aug-06",
                            "Converts booleans to list choices, and vice versa, dependant on choices made in the "
                            "parameters.",
                            "The Update pin controls how the list is updated. Keep it off (FALSE) if the list this "
                            "module is attached to does not change. Toggle it to TRUE momentarily to update the list "
                            "immediately. Set it to TRUE constantly to keep the list up to date.",
                            "Parameter changes reflect in the output immediately."));
