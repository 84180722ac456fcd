#include "list_to_list_converter.h"
#include "module_definition.h"

ZOL_DEFINE_MODULE(
    zol::ListToListConverter, "ZOL GuiList2GuiList",
    ZOL_ABOUT("ZOL GuiList To GuiList - v1.2.0", "20-Aug-06",
              "Transmits incoming gui list choices to gui list pins, allowing you to modify list choices.",
              "You can modify the list in the 'List Choices' field. The format is 'word=value,word=value', etc. The "
              "default value, set anytime a list is connected, shows the list in the original format. If you wish to "
              "reorder a list, or remove entries from anywhere but the end of the list, you will need to enter the "
              "correct values for the other entries on the list.",
              "'Check For Valid Choice' ensures that the value output by this module matches one of the available "
              "choices on the opposite list from the one that was last changed. Due to the way that this is checked, "
              "it might be a value that you've removed from the 'List Choices' field, and thus will blank out the "
              "list choice to the left side.",
              "After changing a list, you may need to operate the list once before saving, to have it display a "
              "choice. If the choice it was on is no longer available, it will blank out, and continue to output the "
              "old value. Selecting a different choice will fix this.",
              "The Update pin controls how the list is updated. Keep it off (FALSE) if the list this module is "
              "attached to does not change. Toggle it to TRUE momentarily to update the list immediately. Set it to "
              "TRUE constantly to keep the list up to date.",
              "Parameter changes reflect in the output immediately."));
