// The zentrope extension module.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace {

PyModuleDef zentrope_module = {
    PyModuleDef_HEAD_INIT,
    "zentrope",
    "Python module definition",
    -1,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

PyMODINIT_FUNC PyInit_zentrope() { return PyModule_Create(&zentrope_module); }
