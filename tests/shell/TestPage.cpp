#include "TestPage.h"
