"""The examples of the user guide run and print what the guide says."""

import doctest
import pathlib

GUIDE = pathlib.Path(__file__).resolve().parents[2] / "docs" / "guide.md"


def test_every_example_of_the_guide_passes():
    # doctest reports each failing example (expected and actual output) on
    # stdout, which pytest shows with the failure.
    result = doctest.testfile(str(GUIDE), module_relative=False, encoding="utf-8",
                              optionflags=doctest.ELLIPSIS)
    assert result.failed == 0
