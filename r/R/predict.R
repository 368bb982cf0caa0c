# Predictions with their standard errors and intervals, at the rows of the
# fit or of new data, with the variance under the constraints or the
# library's.

# type is lm's: "response", the predicted values.  The variance kind is
# variance; the kinds given as type, as before 1.2.0, still work, with a
# warning.
predict.regfit <- function(object, newdata, se.fit = FALSE,
                           interval = c("none", "confidence", "prediction"), level = 0.95,
                           type = "response", weights = 1, na.action = na.pass,
                           variance = c("constrained", "unconstrained"), ...) {
  interval <- match.arg(interval)
  variance_missing <- missing(variance)
  variance <- match.arg(variance)
  type <- prediction_type(type, variance, variance_missing)
  if (!is.null(attr(type, "variance")))
    variance <- attr(type, "variance")
  if (!is.numeric(level) || length(level) != 1L || !(level > 0 && level < 1))
    stop_argument("'level' must be one number between 0 and 1")
  if (missing(newdata) || is.null(newdata)) {
    x <- object$x
    offset <- object$offset
    pad <- object$na.action
  } else {
    x <- new_design(object, newdata, na.action)
    offset <- attr(x, "offset")
    pad <- attr(x, "na.action")
    # At the fit's own rows the design is in the space of the columns
    # fitted; new rows need not be, and nothing can tell.
    if (any(object$aliased))
      warning("prediction from a rank-deficient fit may be misleading", call. = FALSE)
  }
  m <- nrow(x)
  if (!is.numeric(weights) || !(length(weights) %in% c(1L, m)) || any(!is.finite(weights)) ||
      any(weights <= 0))
    stop_argument("'weights' must be one positive number or one for each prediction")
  r <- prediction(object, x, variance)
  fit <- setNames(r$fit, rownames(x))
  if (!is.null(offset))
    fit <- fit + offset
  var <- r$var
  if (variance == "constrained" && object$nc > 0L)
    var[!is.na(var) & var <= 0] <- 0  # rounding leaves a fixed direction's 0 of either sign
  if (interval != "none") {
    half <- t_quantile(1 - (1 - level) / 2, inference_df(object)) *
      root(if (interval == "prediction") var + unit_variance(object) / weights else var)
    fit <- cbind(fit = fit, lwr = fit - half, upr = fit + half)
    rownames(fit) <- rownames(x)
  }
  fit <- napredict(pad, fit)
  if (!se.fit)
    return(fit)
  se <- napredict(pad, setNames(root(var), rownames(x)))
  list(fit = fit, se.fit = se, df = object$df.residual, residual.scale = sigma(object))
}

# lm's type: "response" (the predicted values, lm's default) is the one
# there is.  "unconstrained" or "constrained", the variance kinds that
# type named before 1.2.0, are taken for variance with a warning of class
# "regfit_deprecated" (given with variance too, they must agree); the
# result then carries the kind in its attribute "variance".
prediction_type <- function(type, variance, variance_missing, call = sys.call(-1L)) {
  if (!is.character(type) || length(type) != 1L || is.na(type))
    stop_argument("'type' must be \"response\"", call = call)
  kinds <- c("unconstrained", "constrained")
  kind <- kinds[pmatch(type, kinds)]
  if (!is.na(kind) && nchar(type) >= 2L) {
    if (!variance_missing && kind != variance)
      stop_argument("type = \"", kind, "\" (a variance kind, as before 1.2.0) and variance = \"",
                    variance, "\" disagree: give variance alone", call = call)
    warning(structure(class = c("regfit_deprecated", "deprecatedWarning", "warning",
                                "condition"),
                      list(message = paste0(
                        "predict(type = \"", kind, "\") is deprecated: the variance kind is ",
                        "the argument variance (variance = \"", kind, "\"); type is lm's, ",
                        "\"response\""), call = call)))
    return(structure("response", variance = kind))
  }
  if (!identical(type, "response"))
    stop_argument("'type' must be \"response\" (lm's predicted values); \"", type,
                  "\" is not available", if (identical(type, "terms")) paste0(
                    ": residuals(fit, \"partial\") holds each term's contribution at the ",
                    "fit's rows"), call = call)
  type
}

# The design of new data: through the terms of a formula fit (their factor
# levels and contrasts), with the offset of the new rows in its attribute
# "offset" (their offset() terms, and the argument offset of the fit
# evaluated in them, as lm's predict takes it); or a matrix with a column
# for each coefficient.
new_design <- function(object, newdata, na.action) {
  npr <- length(object$coefficients)
  if (is.null(object$terms)) {
    x <- newdata
    if (is.data.frame(x))
      x <- as.matrix(x)
    if (is.null(dim(x)) && is.numeric(x) && length(x) == npr)
      x <- matrix(x, 1L, dimnames = list(NULL, names(x)))
    if (!is.matrix(x) || !(is.numeric(x) || is.logical(x)) || ncol(x) != npr)
      stop_argument("'newdata' must be a numeric matrix with ", npr,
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
  # The argument offset of the fit, evaluated in the new data, goes into the
  # frame as the fit's did: its rows left out with theirs, and summed with
  # the offset() terms in the order of the fit's.
  # (do.call hands model.frame the values, which it would look for by name
  # in newdata and the formula's environment.)
  args <- list(tt, newdata, na.action = na.action, xlev = object$xlevels)
  if (!is.null(object$call$offset))
    args$offset <- eval(object$call$offset, newdata, environment(tt))
  mf <- do.call(model.frame, args)
  if (!is.null(cl <- attr(tt, "dataClasses")))
    .checkMFClasses(cl, mf)
  x <- model.matrix(tt, mf, contrasts.arg = object$contrasts)
  offset <- model.offset(mf)
  attr(x, "offset") <- if (!is.null(offset)) as.double(offset)
  attr(x, "na.action") <- attr(mf, "na.action")
  x
}

# The library's predictions at the rows of x, a column for each coefficient
# (those of aliased ones left out), list(fit, var), the variances as it
# gives them (NaN without residual degrees of freedom).
prediction <- function(object, x, type, s2 = variance_scale(object)) {
  if (any(object$aliased))
    x <- x[, !object$aliased, drop = FALSE]
  if (!is.double(x))
    storage.mode(x) <- "double"
  r <- .Call(C_regfit_r_predict, x, c(nrow(x), object$npr, object$nc),
             variance_kind(type, object$nc), object$par, object$factors, s2)
  check_result(r$code)
  r[c("fit", "var")]
}
