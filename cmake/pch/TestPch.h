// Headers of every test source: the test framework on top of the window headers.
#pragma once
#include "WidgetsPch.h"
#ifdef __cplusplus
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#endif
