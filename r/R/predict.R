# Predictions with their standard errors and intervals, at the rows of the
# fit or of new data, with the library's variance or the one under the
# constraints.

predict.regfit <- function(object, newdata, se.fit = FALSE,
                           interval = c("none", "confidence", "prediction"), level = 0.95,
                           type = c("unconstrained", "constrained"), weights = 1,
                           na.action = na.pass, ...) {
  interval <- match.arg(interval)
  type <- match.arg(type)
  if (!is.numeric(level) || length(level) != 1L || !(level > 0 && level < 1))
    stop_argument("'level' must be one number between 0 and 1")
  if (missing(newdata) || is.null(newdata)) {
    x <- object$x
    pad <- object$na.action
  } else {
    x <- new_design(object, newdata, na.action)
    pad <- attr(x, "na.action")
  }
  m <- nrow(x)
  if (!is.numeric(weights) || !(length(weights) %in% c(1L, m)) || any(!is.finite(weights)) ||
      any(weights <= 0))
    stop_argument("'weights' must be one positive number or one for each prediction")
  r <- prediction(object, x, type)
  fit <- setNames(r$fit, rownames(x))
  var <- r$var
  if (type == "constrained")
    var[!is.na(var) & var <= 0] <- 0  # rounding leaves a fixed direction's 0 of either sign
  df <- object$df.residual
  if (interval != "none") {
    half <- t_quantile(1 - (1 - level) / 2, df) *
      root(if (interval == "prediction") var + object$s2 / weights else var)
    fit <- cbind(fit = fit, lwr = fit - half, upr = fit + half)
    rownames(fit) <- rownames(x)
  }
  fit <- napredict(pad, fit)
  if (!se.fit)
    return(fit)
  se <- napredict(pad, setNames(root(var), rownames(x)))
  list(fit = fit, se.fit = se, df = df, residual.scale = object$statistics[["res.stdev"]])
}

# The design of new data: through the terms of a formula fit (their factor
# levels and contrasts), or a matrix with a column for each coefficient.
new_design <- function(object, newdata, na.action) {
  if (is.null(object$terms)) {
    x <- newdata
    if (is.data.frame(x))
      x <- as.matrix(x)
    if (is.null(dim(x)) && is.numeric(x) && length(x) == object$npr)
      x <- matrix(x, 1L, dimnames = list(NULL, names(x)))
    if (!is.matrix(x) || !(is.numeric(x) || is.logical(x)) || ncol(x) != object$npr)
      stop_argument("'newdata' must be a numeric matrix with ", object$npr,
                    " columns, one for each coefficient")
    if (!is.null(colnames(x))) {
      names <- names(object$coefficients)
      if (!setequal(colnames(x), names) || anyDuplicated(colnames(x)))
        stop_argument("the columns of 'newdata' are not named like the coefficients: ",
                      paste0('"', names, '"', collapse = ", "))
      x <- x[, names, drop = FALSE]
    }
    return(x)
  }
  tt <- delete.response(object$terms)
  mf <- model.frame(tt, newdata, na.action = na.action, xlev = object$xlevels)
  if (!is.null(cl <- attr(tt, "dataClasses")))
    .checkMFClasses(cl, mf)
  x <- model.matrix(tt, mf, contrasts.arg = object$contrasts)
  attr(x, "na.action") <- attr(mf, "na.action")
  x
}

# The library's predictions at the rows of x, list(fit, var), the variances
# as it gives them.
prediction <- function(object, x, type) {
  if (!is.double(x))
    storage.mode(x) <- "double"
  r <- .Call(C_regfit_r_predict, x, c(nrow(x), object$npr, object$nc), variance_kind(type),
             object$par, object$factors, object$s2)
  check_result(r$code)
  r[c("fit", "var")]
}
