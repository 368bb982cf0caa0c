# The formula interface: the design through model.frame and model.matrix,
# as lm builds it, its offsets, and the fit of regfit.fit.

regfit <- function(formula, data, weights, subset, na.action, constraints = NULL,
                   contrasts = NULL, model = TRUE, offset,
                   weight_type = c("frequency", "inverse_variance")) {
  call <- match.call()
  weight_type <- weight_kind(weight_type, call)
  mf <- match.call(expand.dots = FALSE)
  keep <- match(c("formula", "data", "subset", "weights", "na.action", "offset"),
                names(mf), 0L)
  mf <- mf[c(1L, keep)]
  mf$drop.unused.levels <- TRUE
  mf[[1L]] <- quote(stats::model.frame)
  mf <- eval(mf, parent.frame())
  parts <- frame_parts(mf, contrasts, call)
  mt <- parts$terms
  y <- parts$y
  w <- parts$w
  x <- parts$x
  names <- colnames(x)
  y <- observations(y, nrow(x), call)
  w <- frequency_weights(w, nrow(x), call)
  offset <- model_offset(mf, x, call)
  system <- constraint_system(constraints, NULL, names, call)
  fit <- fit_system(x, y, w, system, names, call, offset, weight_type)
  fit$na.action <- attr(mf, "na.action")
  fit$contrasts <- attr(x, "contrasts")
  fit$xlevels <- .getXlevels(mt, mf)
  fit$call <- call
  fit$terms <- mt
  if (model)
    fit$model <- mf
  fit
}

# The offset of a model frame, as lm takes it: the argument offset and the
# formula's offset() terms summed by model.offset (which checks that they
# are numeric, as model.frame checks their lengths), NULL without either;
# every value finite, since the library fits y - offset and would call the
# observation the value that is not.  before is the count of rows before
# x's (of the chunks before it), by which its rows are numbered.
model_offset <- function(mf, x, call, before = 0) {
  offset <- model.offset(mf)
  if (is.null(offset))
    return(NULL)
  offset <- as.double(as.vector(offset))
  bad <- which(!is.finite(offset))
  if (length(bad)) {
    k <- bad[1L]
    stop_not_finite(paste0("the offset is ", offset[k], " in ", chunk_row_label(x, k, before),
                           ": offsets must be finite"),
                    "offset", before + k, NA, offset[k], call = call)
  }
  offset
}

# A model frame's terms, response, weights and design matrix, the response
# checked to be one numeric vector: for regfit() and for each chunk of
# regfit_chunks().
frame_parts <- function(frame, contrasts, call) {
  mt <- attr(frame, "terms")
  y <- model.response(frame, "numeric")
  if (is.null(y))
    stop_argument("the formula has no response", call = call)
  if (is.matrix(y))
    stop_argument("the response must be one numeric vector, not a matrix", call = call)
  list(terms = mt, y = y, w = as.vector(model.weights(frame)),
       x = design_matrix(model.matrix(mt, frame, contrasts), call))
}
