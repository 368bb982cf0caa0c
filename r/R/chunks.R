# Fits of data read in chunks, through the C interface's accumulator: its
# first pass over every chunk, its solve, and its residual pass over the
# same chunks again, the sums in observation order, so that the fit is
# regfit()'s (or regfit.fit()'s) on the chunks bound together, bit for bit.

regfit_chunks <- function(formula, chunks, weights, na.action, constraints = NULL,
                          contrasts = NULL, offset,
                          weight_type = c("frequency", "inverse_variance")) {
  call <- match.call()
  weight_type <- weight_kind(weight_type, call)
  source <- chunk_source(chunks, call)
  if (missing(formula) || is.null(formula)) {
    given <- c(weights = !missing(weights), na.action = !missing(na.action),
               offset = !missing(offset), contrasts = !is.null(contrasts))
    if (any(given))
      stop_argument("'", names(given)[given][1L], "' is given without a formula: each chunk ",
                    "is then list(x = , y = , w = ), its design, observations and weights ",
                    "as regfit.fit takes them", call = call)
    design <- function(chunk, k, at) matrix_chunk(chunk, k, at, call)
  } else {
    mf <- match.call(expand.dots = FALSE)
    keep <- match(c("formula", "weights", "na.action", "offset"), names(mf), 0L)
    mf <- mf[c(1L, keep)]
    # Every chunk's factors with their levels as given, used or not, so
    # that every chunk makes the same columns.
    mf$drop.unused.levels <- FALSE
    mf[[1L]] <- quote(stats::model.frame)
    # The formula as given (its environment the caller's, as regfit's), and
    # each chunk the data, a name in a scope of its own.
    mf$formula <- formula
    mf$data <- quote(.regfit_chunk)
    env <- parent.frame()
    design <- function(chunk, k, at) formula_chunk(mf, env, chunk, k, at, contrasts, call)
  }

  # What the first pass found of every chunk, which every later pass must
  # find again: its rows (of the data, and of the design), and the sums of
  # its observations and weights.
  marks <- list()
  first <- NULL
  system <- NULL
  read_pass <- function(pass, each) {
    next_chunk <- source()
    k <- 0L
    at <- list(data_rows = 0, rows = 0)
    repeat {
      chunk <- next_chunk()
      if (is.null(chunk))
        break
      k <- k + 1L
      piece <- design(chunk, k, at)
      if (is.null(first)) {
        first <<- piece
        system <<- constraint_system(constraints, NULL, piece$names, call)
        check_order(ncol(piece$x), nrow(system$C), call)
      }
      check_columns(piece, first, k, call)
      mark <- c(piece$data_rows, nrow(piece$x), sum(piece$z),
                if (is.null(piece$w)) 0 else sum(piece$w))
      if (pass == 1L)
        marks[[k]] <<- mark
      else if (k > length(marks) || !identical(mark, marks[[k]]))
        stop_pass_mismatch(pass, k, length(marks), call)
      each(piece, at$rows)
      at <- list(data_rows = at$data_rows + piece$data_rows, rows = at$rows + nrow(piece$x))
    }
    if (pass == 1L && k == 0L)
      stop_argument("'chunks' gave no chunk", call = call)
    if (k != length(marks))
      stop_pass_mismatch(pass, k, length(marks), call, ended = TRUE)
    invisible()
  }

  # Inverse-variance weights scaled as regfit scales them, w n / W: their
  # count n and total W from a pass of their own over every chunk, the
  # weights of all the chunks at once (the object holds them all the same),
  # so that W is R's sum of the same vector.  library_weights(piece) is
  # the weights the library fits a chunk with.
  passes <- 0L
  scaled <- NULL
  library_weights <- function(piece) piece$w
  if (weight_type == "inverse_variance") {
    given <- list()
    passes <- 1L
    read_pass(passes, function(piece, rows) {
      given[[length(given) + 1L]] <<- if (is.null(piece$w)) rep(1, nrow(piece$x)) else piece$w
    })
    given <- do.call(c, given)
    scaled <- inverse_variance_weights(given, length(given), call)
    scale <- scaled$n / sum(given)
    library_weights <- function(piece)
      (if (is.null(piece$w)) rep(1, nrow(piece$x)) else piece$w) * scale
  }

  # The first pass over the columns kept: an accumulator with their sums,
  # released when the fit ends.
  acc <- NULL
  on.exit(if (!is.null(acc)) .Call(C_regfit_r_acc_free, acc))
  sum_pass <- function(kept) {
    if (!is.null(acc))
      .Call(C_regfit_r_acc_free, acc)
    acc <<- NULL
    passes <<- passes + 1L
    read_pass(passes, function(piece, rows) {
      x <- if (!is.null(kept) && length(kept) < ncol(piece$x)) piece$x[, kept, drop = FALSE]
           else piece$x
      if (is.null(acc))
        acc <<- new_accumulator(ncol(x), call)
      check_result(.Call(C_regfit_r_acc_add, acc, rows, x, piece$z, library_weights(piece)),
                   call)
    })
  }
  # The first pass over every column, then its solve; each column aliased
  # takes a first pass again, over the columns left.
  sum_pass(NULL)
  fresh <- TRUE
  solve <- function(kept) {
    if (!fresh)
      sum_pass(kept)
    fresh <<- FALSE
    .Call(C_regfit_r_acc_solve, acc, system$C[, kept, drop = FALSE], system$d)
  }
  found <- fit_columns(ncol(first$x), system, first$names, call, solve,
                       function(r, kept) stop_chunk_diagnosis(r, first, system, kept, call))
  kept <- found$kept
  r <- found$r

  # The residual pass, which gathers what the fit object holds.
  pieces <- list()
  passes <- passes + 1L
  read_pass(passes, function(piece, rows) {
    x <- if (length(kept) < ncol(piece$x)) piece$x[, kept, drop = FALSE] else piece$x
    w <- library_weights(piece)
    e <- .Call(C_regfit_r_acc_add_residuals, acc, rows, x, piece$z, w, r$par, r$factors)
    check_result(e$code, call)
    pieces[[length(pieces) + 1L]] <<- list(
      x = piece$x, y = piece$y, z = piece$z, w = piece$w, library_w = w, offset = piece$offset,
      na.action = piece$na.action, residuals = e$residuals, fitted = e$fitted)
  })
  done <- .Call(C_regfit_r_acc_finish, acc, nrow(system$C))
  check_result(done$code, call)

  gather <- function(field) {
    parts <- lapply(pieces, `[[`, field)
    if (all(vapply(parts, is.null, NA))) NULL else do.call(c, parts)
  }
  x <- do.call(rbind, lapply(pieces, `[[`, "x"))
  attr(x, "assign") <- attr(first$x, "assign")
  attr(x, "contrasts") <- attr(first$x, "contrasts")
  z <- gather("z")
  w <- gather("library_w")
  offset <- gather("offset")
  r$residuals <- gather("residuals")
  r$fitted <- gather("fitted")
  r$s2 <- done$s2
  r$sumw <- done$sumw
  fit <- fit_object(r, x, z, w, system, first$names, kept, call)
  fit <- finish_fit(fit, gather("y"), gather("w"), scaled, offset, weight_type, call)
  if (!is.null(first$terms)) {
    fit$na.action <- gathered_na_action(pieces)
    fit$contrasts <- attr(x, "contrasts")
    fit$xlevels <- first$xlevels
  }
  fit$call <- call
  fit$terms <- first$terms
  fit
}

# The chunks as a function that starts a pass and returns the reader of its
# chunks, each call the next chunk, NULL after the last: from a list of
# chunks, or from a function of reset, called with TRUE at the start of each
# pass and with FALSE for each chunk.
chunk_source <- function(chunks, call) {
  if (is.function(chunks))
    return(function() {
      chunks(TRUE)
      function() chunks(FALSE)
    })
  if (!is.list(chunks) || is.data.frame(chunks))
    stop_argument("'chunks' must be a list of chunks, or a function of reset that gives ",
                  "the next chunk (NULL after the last) and starts again when reset is TRUE",
                  call = call)
  empty <- which(vapply(chunks, is.null, NA))
  if (length(empty))
    stop_argument("chunk ", empty[1L], " of 'chunks' is NULL", call = call)
  function() {
    k <- 0L
    function() {
      if (k >= length(chunks))
        return(NULL)
      k <<- k + 1L
      chunks[[k]]
    }
  }
}

# A chunk of data, a data frame, through the model frame of the call mf
# (its data the chunk, evaluated in env): its design x, observations y,
# weights w (NULL for all 1), offset, and y less the offset z; the rows of
# the data it read, and the omitted rows' na.action (their indices among
# all the data's rows).  Automatic row names are numbered on from the
# chunks before, as rbind numbers them.
formula_chunk <- function(mf, env, chunk, k, at, contrasts, call) {
  if (!is.data.frame(chunk))
    stop_argument("chunk ", k, " is ", class(chunk)[1L], ", not a data frame", call = call)
  if (.row_names_info(chunk) < 0L) {
    numbers <- at$data_rows + seq_len(nrow(chunk))
    attr(chunk, "row.names") <- if (at$data_rows + nrow(chunk) <= .Machine$integer.max)
      as.integer(numbers) else format(numbers, scientific = FALSE, trim = TRUE)
  }
  scope <- new.env(parent = env)
  assign(".regfit_chunk", chunk, envir = scope)
  frame <- eval(mf, scope)
  parts <- frame_parts(frame, contrasts, call)
  mt <- parts$terms
  y <- parts$y
  w <- parts$w
  x <- parts$x
  label <- function(k) chunk_row_label(x, k, at$rows)
  y <- observations(y, nrow(x), call)
  w <- frequency_weights(w, nrow(x), call, label)
  offset <- model_offset(frame, x, call, at$rows)
  na <- attr(frame, "na.action")
  if (!is.null(na))
    na <- structure(as.integer(unclass(na) + at$data_rows), names = names(na),
                    class = class(na))
  list(x = x, y = y, w = w, offset = offset, z = if (is.null(offset)) y else y - offset,
       names = colnames(x), data_rows = nrow(chunk), na.action = na, terms = mt,
       xlevels = .getXlevels(mt, frame))
}

# A chunk of a design, list(x, y, w) as regfit.fit takes them.
matrix_chunk <- function(chunk, k, at, call) {
  if (!is.list(chunk) || is.data.frame(chunk) || is.null(chunk$x) || is.null(chunk$y))
    stop_argument("chunk ", k, " is not a list(x = , y = , w = ) of a design matrix, its ",
                  "observations and their weights, which the chunks are without a formula",
                  call = call)
  x <- design_matrix(chunk$x, call)
  y <- observations(chunk$y, nrow(x), call)
  w <- frequency_weights(chunk$w, nrow(x), call, function(k) chunk_row_label(x, k, at$rows))
  names <- colnames(x)
  if (is.null(names))
    names <- if (ncol(x)) paste0("x", seq_len(ncol(x))) else character()
  list(x = x, y = y, w = w, z = y, names = names, data_rows = nrow(x))
}

# "row K" of the row k of a chunk, K its index among all the rows, with its
# name where it has one other than K.
chunk_row_label <- function(x, k, before) {
  row <- format(before + k, scientific = FALSE)
  name <- if (is.matrix(x)) rownames(x)[k]
  if (is.null(name) || identical(name, row)) sprintf("row %s", row)
  else sprintf('row %s ("%s")', row, name)
}

# Every chunk with the design columns of the first.
check_columns <- function(piece, first, k, call) {
  if (identical(piece$names, first$names) && identical(colnames(piece$x), colnames(first$x)))
    return(invisible())
  quoted <- function(names) paste0('"', names, '"', collapse = ", ")
  stop_result(REGFIT_MISMATCH, paste0(
    "chunk ", k, " has the design columns ", quoted(piece$names), " where chunk 1 has ",
    quoted(first$names), ": every chunk must give the same columns (a factor the same ",
    "levels in every chunk, factor(x, levels = ) where a chunk may miss some)"),
    call, extra = "regfit_argument_error")
}

# Signals a pass that read other chunks than the first pass: its chunk k
# differs from the first pass's (its rows or its values), or it read k
# chunks where the first pass read count.
stop_pass_mismatch <- function(pass, k, count, call, ended = FALSE) {
  stop_result(REGFIT_MISMATCH, paste0(
    if (ended) sprintf("pass %d gave %d chunks where the first pass gave %d", pass, k, count)
    else if (k > count) sprintf("pass %d gave more chunks than the first pass's %d", pass, count)
    else sprintf(paste("chunk %d of pass %d is not chunk %d of the first pass (its rows or",
                       "values differ)"), k, pass, k),
    ": the function 'chunks' must give the same chunks, in the same order, again after ",
    "each call with reset = TRUE"), call)
}

# The na.action of all the chunks: the omitted rows' indices among all the
# data's rows, named by their rows' names, of the class of the chunks'.
gathered_na_action <- function(pieces) {
  parts <- Filter(Negate(is.null), lapply(pieces, `[[`, "na.action"))
  if (!length(parts))
    return(NULL)
  structure(do.call(c, lapply(parts, function(na) setNames(unclass(na), names(na)))),
            class = class(parts[[1L]]))
}

# A new accumulator of ordered sums for npr parameters.
new_accumulator <- function(npr, call) {
  r <- .Call(C_regfit_r_acc_new, REGFIT_SUMS_ORDERED, as.integer(npr))
  check_result(r$code, call)
  r$accumulator
}

# Signals what the diagnosis of the solve found, as regfit() signals it;
# a value of the data that is not finite is named by its row among all the
# chunks' rows (its values are no longer at hand).
stop_chunk_diagnosis <- function(r, first, system, kept, call) {
  g <- r$diagnosis
  x <- matrix(0, 0L, length(first$names), dimnames = list(NULL, colnames(first$x)))
  if (is.null(g) || g$code != REGFIT_NOT_FINITE ||
      !g$argument %in% c(REGFIT_ARG_X, REGFIT_ARG_Y, REGFIT_ARG_W))
    stop_diagnosis(r, x, NULL, NULL, NULL, system, kept, call)
  column <- if (g$column >= 0L) kept[g$column + 1L] else NA_integer_
  row <- sprintf("row %s", format(row_from_one(g$row), scientific = FALSE))
  message <- switch(
    argument_names[g$argument],
    x = paste0("the regressor ", column_label(x, column), " is ", g$value, " in ", row,
               ": regressors must be finite"),
    y = paste0(if (is.null(first$offset)) "the observation is "
               else "the observation less its offset is ", g$value, " in ", row,
               ": observations must be finite"),
    w = paste0("the weight is ", g$value, " in ", row, ": weights must be finite"))
  stop_result(REGFIT_NOT_FINITE, message, call, extra = "regfit_argument_error",
              fields = diagnosis_fields(g, column))
}
