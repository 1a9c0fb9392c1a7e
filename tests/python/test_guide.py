"""The examples of the documentation run and print what the pages say."""

import doctest
import pathlib

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
PAGES = sorted((ROOT / "docs").glob("*.md")) + [ROOT / "README.md"]


@pytest.mark.parametrize("page", PAGES, ids=lambda page: page.name)
def test_every_example_of_the_documentation_passes(page):
    # As `python -m doctest docs/*.md README.md` runs them: the examples set
    # the option flags they need themselves.  doctest reports each failing
    # example (expected and actual output) on stdout, which pytest shows with
    # the failure.
    result = doctest.testfile(str(page), module_relative=False, encoding="utf-8")
    assert result.failed == 0
