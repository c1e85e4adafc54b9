#include "GPX_Namespaces.h"
