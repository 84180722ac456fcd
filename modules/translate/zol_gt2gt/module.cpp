#include "module_definition.h"
#include "translation_converter.h"

ZOL_DEFINE_MODULE(
    zol::TextToTextConverter, "ZOL GuiText2GuiText",
    ZOL_ABOUT("ZOL GuiText To GuiText - v1.1.0", "15-Dec-05",
              "Converts text to text, dependant on choices made in the parameters.",
              "You can enter your own 'translation' pairs in the 'Conversions 1' and 'Conversions 2' fields. The "
              "format is 'word=word,word=word', etc. For example, you could put 'Wiggly Wave=Sine,Pointy "
              "Wave=Triangle,Blocky Wave=Square' to rename some common waveforms. If no value is noted, then the "
              "word will be translated to nothing at all.",
              "There is no functional difference between 'Conversions 1' and 'Conversions 2'; both hold "
              "approximately 1000 characters. Both lists are joined together internally to make one list.",
              "'Interpret Direction' selects how the words will be translated. If the first words in the pairs was "
              "English, and the second Gaelic, then A->B would be an English To Gaelic dictionary, A<-B a Gaelic "
              "To English, and A<->B would translate both ways.",
              "Parameter changes reflect in the output immediately."));
