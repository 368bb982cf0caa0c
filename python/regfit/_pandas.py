"""pandas in and out: a DataFrame's columns as the names of the coefficients
and its index as the rows', indexes checked for alignment, categorical and
object columns refused, and the results as Series and DataFrames.

pandas is optional: it is imported only where an argument is one of its
objects, or where a result is asked for as one.
"""
import numpy as np


def is_pandas(obj):
    """Whether obj is a pandas object (told without importing pandas)."""
    return type(obj).__module__.split(".")[0] == "pandas"


def pandas():
    """The pandas module, or ImportError saying what is missing."""
    try:
        import pandas as pd
    except ImportError:
        raise ImportError("this needs pandas, which is not installed (pip install pandas, or"
                          " apt install python3-pandas)") from None
    return pd


_NO_CATEGORIES = ("regfit.fit takes numbers: code the categories as columns of dummies"
                  " (pandas.get_dummies), or fit with regfit.from_formula, whose C(...) does")


def _refuse_categories(frame, what):
    pd = pandas()
    for name, dtype in frame.dtypes.items():
        if isinstance(dtype, pd.CategoricalDtype):
            raise TypeError(f"{what} column {name!r} is categorical: its codes are no"
                            f" numbers to fit; {_NO_CATEGORIES}")
        if dtype == object or pd.api.types.is_string_dtype(dtype):
            raise TypeError(f"{what} column {name!r} holds {dtype} values, not numbers;"
                            f" {_NO_CATEGORIES}")


def _values(obj):
    """The values of a numeric DataFrame or Series as float64, pandas' missing
    values (None, NA, NaT) as NaN."""
    return obj.to_numpy(dtype=np.float64, na_value=np.nan)


def design(X):
    """X, a DataFrame (or a Series, one column): (values, names, index)."""
    pd = pandas()
    if isinstance(X, pd.Series):
        X = X.to_frame()
    if not isinstance(X, pd.DataFrame):
        raise TypeError(f"X is a {type(X).__name__}: pass a DataFrame, a Series or an array")
    _refuse_categories(X, "X's")
    return _values(X), [str(c) for c in X.columns], X.index


def column(obj, name, index):
    """y or weights: a Series or a DataFrame of one column as a 1-D array, its
    index held to the rows' index where X gave one (as statsmodels holds it:
    a ValueError where they are not aligned); any other object as it is."""
    if not is_pandas(obj):
        return obj, None
    pd = pandas()
    if isinstance(obj, pd.DataFrame):
        if obj.shape[1] != 1:
            raise ValueError(f"{name} is a DataFrame of {obj.shape[1]} columns: give one column")
        _refuse_categories(obj, f"{name}'s")
        series_name = str(obj.columns[0])
        obj = obj.iloc[:, 0]
    elif isinstance(obj, pd.Series):
        _refuse_categories(obj.to_frame(), f"{name}'s")
        series_name = None if obj.name is None else str(obj.name)
    else:
        raise TypeError(f"{name} is a {type(obj).__name__}: pass a Series or an array")
    if index is not None and not obj.index.equals(index):
        raise ValueError(f"the indices of {name} and X are not aligned: {name}'s index is not"
                         f" X's (reorder it with {name}.reindex(X.index), or pass"
                         f" {name}.to_numpy() to fit by position)")
    return _values(obj), series_name


def series(values, index):
    return pandas().Series(values, index=index)


def frame(values, index, columns):
    return pandas().DataFrame(values, index=index, columns=columns)
