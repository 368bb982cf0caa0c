"""Predictions as statsmodels' get_prediction gives them: the mean with its
standard error, the standard error of a new observation, and their
intervals, from the library's predictions (regfit_predict)."""
import math

import numpy as np

from . import _arrays, _native, _pandas


class PredictionResults:
    """Predictions at m rows, with statsmodels' PredictionResults' names.

    predicted_mean  (m,) x'b.
    var_pred_mean   (m,) its variance: under the fit's constraints, or the
                    library's of the kind asked for.
    se_mean         (m,) its standard error.
    var_resid       (m,) the variance of a new observation about its mean,
                    scale / weights.
    se_obs          (m,) sqrt(var_pred_mean + var_resid), the standard error
                    of a new observation.
    df              the degrees of freedom of the t distribution (df_resid).
    row_labels      the rows' labels (exog's index, or the fit's rows'), or
                    None.
    """

    def __init__(self, predicted_mean, var_pred_mean, var_resid, df, row_labels, kind):
        self.predicted_mean = predicted_mean
        self.var_pred_mean = var_pred_mean
        self.var_resid = var_resid
        self.df = df
        self.row_labels = row_labels
        self._kind = kind

    @property
    def se_mean(self):
        variances = self.var_pred_mean
        if self._kind != _native.UNCONSTRAINED:
            # Rounding leaves a direction the constraints fix a variance of
            # either sign about 0.
            variances = np.where(variances <= 0, 0.0, variances)
        with np.errstate(invalid="ignore"):
            return np.sqrt(variances)

    @property
    def se_obs(self):
        with np.errstate(invalid="ignore"):
            return np.sqrt(self.se_mean ** 2 + self.var_resid)

    def conf_int(self, obs=False, alpha=0.05):
        """(m, 2) intervals of the mean (obs False) or of a new observation
        (obs True): predicted_mean -/+ t(1 - alpha/2, df) se (needs SciPy)."""
        from ._summary import t_distribution
        q = t_distribution().ppf(1 - alpha / 2, self.df)
        se = self.se_obs if obs else self.se_mean
        return np.column_stack((self.predicted_mean - q * se, self.predicted_mean + q * se))

    def summary_frame(self, alpha=0.05):
        """A pandas DataFrame of mean, mean_se, mean_ci_lower, mean_ci_upper,
        obs_ci_lower and obs_ci_upper, indexed by row_labels (needs pandas
        and SciPy)."""
        mean, obs = self.conf_int(alpha=alpha), self.conf_int(obs=True, alpha=alpha)
        columns = {"mean": self.predicted_mean, "mean_se": self.se_mean,
                   "mean_ci_lower": mean[:, 0], "mean_ci_upper": mean[:, 1],
                   "obs_ci_lower": obs[:, 0], "obs_ci_upper": obs[:, 1]}
        return _pandas.pandas().DataFrame(columns, index=self.row_labels)

    def __repr__(self):
        return f"<regfit.PredictionResults m={self.predicted_mean.shape[0]} df={self.df!r}>"


def _design_rows(result, exog, transform):
    """The design rows of exog, and their labels: through the formula of a
    from_formula fit where transform is true, else as they are."""
    labels = getattr(exog, "index", None)
    if transform and result.design_info is not None and not isinstance(exog, np.ndarray):
        from ._formula import design_rows
        exog, labels = design_rows(result.design_info, exog)
    return result._rows(exog), labels


def prediction(result, exog, transform, weights, row_labels, kind):
    """FitResult.get_prediction."""
    code_kind = _native.CONSTRAINED if kind is None else None
    if kind is not None:
        from ._fit import _kind
        code_kind = _kind(kind)
    if exog is None:
        x, layout, ldx = result._x, result._layout, result._ldx
        labels = result._index
        if weights is None and result.weight_type == "inverse_variance":
            weights = result._wu
    else:
        (x, layout, ldx), labels = _design_rows(result, exog, transform)
    m = x.shape[0]
    values, variances, _ = result._predict(x, layout, ldx, code_kind)
    df = result.df_resid
    if kind is None and not result.df_positive:
        variances = np.full(m, math.nan)
        df = math.nan
    if weights is None:
        weights = np.ones(m)
    else:
        weights = np.broadcast_to(_arrays.as_float64(weights, "weights"), (m,))
    with np.errstate(divide="ignore", invalid="ignore"):
        var_resid = result.scale / weights
    if row_labels is not None:
        labels = row_labels
    return PredictionResults(values, variances, var_resid, df, labels, code_kind)
