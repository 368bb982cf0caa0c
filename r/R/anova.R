# Analyses of variance with lm's tables: the sequential table of one fit,
# the comparison of nested fits, and drop1's table of each term left out,
# the constraints counted in every degree of freedom.

# The terms of a fit, by column: assign (0 for the intercept, else the
# term's number) and the terms' labels.  A fit on matrices has a term for
# each column, a constant column (model_intercept) the intercept.
term_columns <- function(object) {
  if (!is.null(object$terms))
    return(list(assign = attr(object$x, "assign"),
                labels = attr(object$terms, "term.labels")))
  x <- object$x
  assign <- seq_len(ncol(x))
  labels <- colnames(x)
  e <- model_intercept(object)$e
  constant <- which(!object$aliased)[e != 0]
  if (length(constant) == 1L) {
    assign[constant] <- 0L
    assign[assign > constant] <- assign[assign > constant] - 1L
    labels <- labels[-constant]
  }
  list(assign = assign, labels = labels)
}

# The fit of a model within a fit's: the columns given, every other
# coefficient 0, under the fit's constraints on the columns given (each
# with the rest 0); NULL where those constraints cannot hold (a
# constraint on the columns left out alone, with a value that is not 0,
# or constraints that contradict each other there).  Constraints that
# are, there, combinations of others (by R's qr, to a relative 1e-10) are
# left out as the same constraint again.  Result: list(rss, the weighted
# residual sum of squares with the weights given; free, the free
# parameters; df, the residual degrees of freedom).
submodel <- function(object, columns) {
  columns <- sort(intersect(columns, which(!object$aliased)))
  n <- nobs(object)
  C <- object$constraints$C[, columns, drop = FALSE]
  d <- object$constraints$d
  empty <- rowSums(C != 0) == 0L
  if (any(d[empty] != 0))
    return(NULL)
  C <- C[!empty, , drop = FALSE]
  d <- d[!empty]
  if (nrow(C)) {
    q <- qr(t(C), tol = 1e-10)
    if (qr(t(cbind(C, d)), tol = 1e-10)$rank > q$rank)
      return(NULL)
    rows <- sort(q$pivot[seq_len(q$rank)])
    C <- C[rows, , drop = FALSE]
    d <- d[rows]
  }
  z <- object$y - if (is.null(object$offset)) 0 else object$offset
  if (!length(columns)) {
    rss <- .Call(C_regfit_r_deviance, z, object$weights)
    return(list(rss = rss, free = 0, df = n))
  }
  x <- object$x[, columns, drop = FALSE]
  system <- list(C = C, d = d)
  fit <- withCallingHandlers(
    fit_system(x, z, library_weights(object), system, colnames(x), object$call),
    regfit_nonpositive_df = function(w) invokeRestart("muffleWarning"))
  free <- fit$npr - fit$nc
  list(rss = .Call(C_regfit_r_deviance, fit$residuals, object$weights), free = free,
       df = n - free)
}

# The residual mean square of the fit (sigma squared), the scale of its F
# tests.
residual_scale <- function(object) sigma(object)^2

anova.regfit <- function(object, ...) {
  others <- list(...)
  if (length(others)) {
    if (!all(vapply(others, inherits, NA, "regfit")))
      stop_argument("anova compares fits of regfit with each other")
    return(anova_fits(c(list(object), others),
                      vapply(as.list(match.call())[-1L], function(e)
                        paste(deparse(e), collapse = " "), "")))
  }
  anova_sequential(object)
}

# lm's sequential table: each term added in turn to those before it (the
# intercept first, where there is one), with its degrees of freedom (the
# free parameters it adds, under the constraints), its sum of squares
# (the deviance it removes) and F against the fit's residual mean square.
# A model of the sequence that the constraints do not allow (they hold for
# no model without the later terms) leaves NA in the rows beside it.
anova_sequential <- function(object) {
  tc <- term_columns(object)
  kept <- which(!object$aliased)
  terms <- sort(unique(tc$assign[kept]))
  terms <- terms[terms > 0L]
  models <- lapply(c(0L, terms), function(k) {
    if (k == max(c(0L, terms)))
      list(rss = deviance(object), free = object$npr - object$nc)
    else submodel(object, which(tc$assign <= k))
  })
  rdf <- object$df.residual
  scale <- residual_scale(object)
  rows <- lapply(seq_along(terms), function(i) {
    before <- models[[i]]
    after <- models[[i + 1L]]
    if (is.null(before) || is.null(after))
      return(c(NA, NA))
    c(after$free - before$free, before$rss - after$rss)
  })
  df <- c(vapply(rows, `[`, 0, 1L), rdf)
  ss <- c(vapply(rows, `[`, 0, 2L), deviance(object))
  ms <- ss / df
  f <- ms / scale
  f[length(f)] <- NA
  p <- pf(f, df, rdf, lower.tail = FALSE)
  table <- data.frame(df, ss, ms, f, p)
  dimnames(table) <- list(c(tc$labels[terms], "Residuals"),
                          c("Df", "Sum Sq", "Mean Sq", "F value", "Pr(>F)"))
  response <- if (!is.null(object$terms))
    paste("Response:", deparse(object$terms[[2L]]))
  structure(table, heading = c("Analysis of Variance Table\n", response),
            class = c("anova", "data.frame"))
}

# lm's table of fits compared in turn: each fit's residual degrees of
# freedom and deviance (the constraints counted in them), the
# differences between a fit and the one before it, and F of each
# difference against the residual mean square of the fit with the fewest
# residual degrees of freedom.  As lm's, it does not check that the fits
# are nested: that is the caller's to know.
anova_fits <- function(fits, labels) {
  n <- vapply(fits, nobs, 0)
  if (any(n != n[1L]))
    stop_argument("the fits are not of the same observations: ",
                  paste(format(n), collapse = ", "), " of them")
  rdf <- vapply(fits, df.residual, 0)
  rss <- vapply(fits, deviance, 0)
  df <- c(NA, -diff(rdf))
  ss <- c(NA, -diff(rss))
  big <- which.min(rdf)
  scale <- residual_scale(fits[[big]])
  f <- ss / df / scale
  p <- pf(f, abs(df), rdf[big], lower.tail = FALSE)
  table <- data.frame(rdf, rss, df, ss, f, p)
  dimnames(table) <- list(seq_along(fits),
                          c("Res.Df", "RSS", "Df", "Sum of Sq", "F", "Pr(>F)"))
  models <- vapply(seq_along(fits), function(i) {
    fit <- fits[[i]]
    what <- if (!is.null(fit$terms)) paste(deparse(formula(fit)), collapse = " ")
            else labels[i]
    if (fit$nc > 0L)
      what <- paste0(what, ", constraints ", paste0("\"", rownames(fit$constraints$C) %||%
                                                      seq_len(fit$nc), "\"", collapse = ", "))
    paste0("Model ", i, ": ", what)
  }, "")
  structure(table, heading = c("Analysis of Variance Table\n", paste(models, collapse = "\n")),
            class = c("anova", "data.frame"))
}

`%||%` <- function(a, b) if (is.null(a)) b else a

# lm's Akaike criterion for step and drop1: n log(RSS / n) + k edf (scale
# 0), edf the free parameters and n the observations (nobs).
extractAIC.regfit <- function(fit, scale = 0, k = 2, ...) {
  n <- nobs(fit)
  edf <- fit$npr - fit$nc
  rss <- deviance(fit)
  c(edf, if (scale > 0) rss / scale - n + k * edf else n * log(rss / n) + k * edf)
}

# lm's drop1: the fit with each term of scope left out (its coefficients
# 0, under the constraints), with the degrees of freedom and deviance it
# loses and its Akaike criterion, and with test = "F" lm's F test against
# the fit's residual mean square.  A term whose leaving out the
# constraints do not allow has NA there.
drop1.regfit <- function(object, scope, scale = 0, all.cols = TRUE, test = c("none", "F"),
                         k = 2, ...) {
  test <- match.arg(test)
  tc <- term_columns(object)
  if (missing(scope))
    scope <- if (!is.null(object$terms)) drop.scope(object$terms) else tc$labels
  else if (!is.character(scope))
    scope <- attr(terms(update.formula(object$terms, scope)), "term.labels")
  if (!all(scope %in% tc$labels))
    stop_argument("scope names terms that the fit does not have: ",
                  paste(setdiff(scope, tc$labels), collapse = ", "))
  n <- nobs(object)
  rss <- deviance(object)
  free <- object$npr - object$nc
  aic <- function(rss, edf) if (scale > 0) rss / scale - n + k * edf else n * log(rss / n) + k * edf
  rows <- t(vapply(scope, function(term) {
    sub <- submodel(object, which(tc$assign != match(term, tc$labels)))
    if (is.null(sub)) c(NA, NA, NA, NA)
    else c(free - sub$free, sub$rss - rss, sub$rss, aic(sub$rss, sub$free))
  }, numeric(4L)))
  table <- data.frame(Df = c(NA, rows[, 1L]), "Sum of Sq" = c(NA, rows[, 2L]),
                      RSS = c(rss, rows[, 3L]), AIC = c(aic(rss, free), rows[, 4L]),
                      check.names = FALSE, row.names = c("<none>", scope))
  if (test == "F") {
    rdf <- object$df.residual
    f <- (table$RSS - rss) / table$Df / (rss / rdf)
    table[["F value"]] <- f
    table[["Pr(>F)"]] <- pf(f, table$Df, rdf, lower.tail = FALSE)
  }
  heading <- c("Single term deletions", "\nModel:", paste(deparse(
    if (!is.null(object$terms)) formula(object) else object$call), collapse = "\n"))
  structure(table, heading = heading, class = c("anova", "data.frame"))
}
