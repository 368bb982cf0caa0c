"""regfit.from_formula: the design and the response from a formula over a
DataFrame, through patsy (optional: imported only here), the constraints
as equations over the design's column names, and the results named."""
import numpy as np

from . import _pandas
from ._fit import MISSING, fit_arrays


def _patsy():
    try:
        import patsy
    except ImportError:
        raise ImportError("regfit.from_formula needs patsy, which is not installed (pip install"
                          " patsy, or apt install python3-patsy)") from None
    return patsy


def from_formula(formula, data, weights=None, constraints=None, *, weight_type="frequency",
                 missing="drop", hasconst=None):
    """Fits a formula over data, "y ~ x1 + C(g)", as statsmodels' from_formula
    reads it: patsy builds the design (an intercept unless "- 1" or "+ 0",
    C(...) and string or categorical columns coded as dummies, functions of
    the columns and of the caller's names) and the response.

    data         a pandas DataFrame, or a dict of columns.
    weights      weights for the rows of data: an array or Series (a Series
                 must have data's index), or the name of a column of data;
                 weight_type as for regfit.fit.
    constraints  equations over the design's column names ("x1 + x2 = 3",
                 "C(g)[T.b] = 0", a name between backquotes as it stands),
                 commas between them or a list of them; or a tuple (C, d).
    missing      "drop" (the default, as statsmodels' and patsy's): the rows
                 with a missing value in a variable the formula uses, or in
                 the weights, are left out; "raise": patsy refuses them;
                 "none": they reach the fit, which raises NotFiniteError.
    hasconst     as for regfit.fit.

    Returns a FitResult whose names are the design's columns (patsy's), with
    params and the others as Series, resid and fittedvalues indexed by the
    rows of data kept, and get_prediction taking new data through the
    formula.  Needs pandas and patsy.
    """
    patsy = _patsy()
    pd = _pandas.pandas()
    if not isinstance(missing, str) or missing not in MISSING:
        raise ValueError(f"missing must be one of {', '.join(map(repr, MISSING))}, not"
                         f" {missing!r}")
    if not isinstance(data, pd.DataFrame):
        data = pd.DataFrame(data)
    # The rows by position, their labels kept aside (an index may repeat).
    positional = data.copy(deep=False)
    positional.index = pd.RangeIndex(len(data))
    action = {"drop": patsy.NAAction(on_NA="drop"), "raise": patsy.NAAction(on_NA="raise"),
              "none": patsy.NAAction(NA_types=[])}[missing]
    env = patsy.EvalEnvironment.capture(1)
    y, X = patsy.dmatrices(formula, positional, eval_env=env, NA_action=action,
                           return_type="dataframe")
    if y.shape[1] != 1:
        raise ValueError(f"the formula's response has {y.shape[1]} columns"
                         f" ({', '.join(y.columns)}): regfit fits one")
    rows = np.asarray(X.index, dtype=np.intp)
    if weights is not None:
        weights = _weights(weights, data, pd)[rows]
    C, d = None, None
    if isinstance(constraints, tuple) and len(constraints) == 2:
        C, d = constraints
    elif constraints is not None:
        C = constraints
    return fit_arrays(X.to_numpy(dtype=np.float64), y.iloc[:, 0].to_numpy(dtype=np.float64),
                      weights, C, d, missing="drop" if missing == "drop" else missing,
                      names=list(X.columns), weight_type=weight_type, hasconst=hasconst,
                      index=data.index[rows], endog_name=str(y.columns[0]), pandas_out=True,
                      design_info=X.design_info)


def _weights(weights, data, pd):
    """The weights of every row of data, as a float64 array."""
    if isinstance(weights, str):
        if weights not in data.columns:
            raise ValueError(f"weights names no column of data: {weights!r}")
        weights = data[weights]
    elif isinstance(weights, pd.Series) and not weights.index.equals(data.index):
        raise ValueError("the indices of weights and data are not aligned: weights' index is"
                         " not data's (reorder it with weights.reindex(data.index))")
    values, _ = _pandas.column(weights, "weights", None)
    values = np.asarray(values, dtype=np.float64)
    if values.shape != (len(data),):
        raise ValueError(f"weights must give one weight for each of the {len(data)} rows of"
                         f" data, not shape {values.shape}")
    return values


def design_rows(design_info, exog):
    """New data through a fit's formula: (design rows, their labels).  A row
    with a missing value is kept, and predicts NaN."""
    patsy = _patsy()
    pd = _pandas.pandas()
    if not isinstance(exog, pd.DataFrame):
        exog = pd.DataFrame(exog)
    (X,) = patsy.build_design_matrices([design_info], exog, NA_action=patsy.NAAction(NA_types=[]),
                                       return_type="dataframe")
    return X.to_numpy(dtype=np.float64), exog.index
