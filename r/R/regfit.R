# The formula interface: the design through model.frame and model.matrix,
# as lm builds it, and the fit of regfit.fit.

regfit <- function(formula, data, weights, subset, na.action, constraints = NULL,
                   contrasts = NULL, model = TRUE) {
  call <- match.call()
  mf <- match.call(expand.dots = FALSE)
  keep <- match(c("formula", "data", "subset", "weights", "na.action"), names(mf), 0L)
  mf <- mf[c(1L, keep)]
  mf$drop.unused.levels <- TRUE
  mf[[1L]] <- quote(stats::model.frame)
  mf <- eval(mf, parent.frame())
  mt <- attr(mf, "terms")
  y <- model.response(mf, "numeric")
  if (is.null(y))
    stop_argument("the formula has no response", call = call)
  if (is.matrix(y))
    stop_argument("the response must be one numeric vector, not a matrix", call = call)
  w <- as.vector(model.weights(mf))
  x <- design_matrix(model.matrix(mt, mf, contrasts), call)
  names <- colnames(x)
  y <- observations(y, nrow(x), call)
  w <- frequency_weights(w, nrow(x), call)
  system <- constraint_system(constraints, NULL, names, call)
  fit <- fit_system(x, y, w, system, names, call)
  fit$na.action <- attr(mf, "na.action")
  fit$contrasts <- attr(x, "contrasts")
  fit$xlevels <- .getXlevels(mt, mf)
  fit$call <- call
  fit$terms <- mt
  if (model)
    fit$model <- mf
  fit
}
