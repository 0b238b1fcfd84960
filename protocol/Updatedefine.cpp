#include "protocol/Updatedefine.h"
