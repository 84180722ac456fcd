// Implemented by the toolkit work; placeholder so the build links.
#include "numbers.h"
