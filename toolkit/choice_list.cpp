// Implemented by the toolkit work; placeholder so the build links.
#include "choice_list.h"
