import zentrope


def test_module_imports_with_its_documentation():
    assert zentrope.__name__ == "zentrope"
    assert zentrope.__doc__ == "Python module definition"

