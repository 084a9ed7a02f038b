// Tests that drive widgets with key and mouse events also share Qt's test header.
#pragma once
#include "TestPch.h"
#ifdef __cplusplus
#include <QSignalSpy>
#include <QTest>
#endif
