#pragma once
// The one way the binding layer includes the CPython API, so that every
// translation unit sees it with the same settings.
#define PY_SSIZE_T_CLEAN
#include <Python.h>
