# Fits of data in chunks (regfit_chunks): every chunking of a problem gives
# regfit()'s object, bit for bit; a failing problem regfit()'s condition;
# chunks that do not agree, between them or between passes, an error.

# The fit without its call, which names the function that made it.
uncalled <- function(fit) {
  fit$call <- NULL
  fit
}

# The rows of data (a data frame, or list(x, y, w) of a design) in chunks of
# size rows, in order.
chunked <- function(data, size) {
  n <- if (is.data.frame(data)) nrow(data) else nrow(data$x)
  lapply(split(seq_len(n), ceiling(seq_len(n) / size)), function(rows) {
    if (is.data.frame(data))
      return(data[rows, , drop = FALSE])
    list(x = data$x[rows, , drop = FALSE], y = data$y[rows],
         w = if (!is.null(data$w)) data$w[rows])
  })
}

# A function of reset over a list of chunks, as a reader of a file is.
reader_of <- function(chunks) {
  k <- 0L
  function(reset) {
    if (reset) k <<- 0L
    else if (k < length(chunks)) chunks[[(k <<- k + 1L)]]
  }
}

# Data in row order with automatic row names (renumbered, as read.csv
# gives them), one row of them NA; a factor with its levels given, each used.
stack <- stackloss
stack$w <- rep(c(1, 2, 3, 0.5), length.out = nrow(stack))
stack$Acid.Conc.[5] <- NA
stack$g <- factor(rep(c("a", "b", "c"), 7), levels = c("a", "b", "c"))
design <- list(x = cbind(1, as.matrix(stackloss[, 1:2])), y = stackloss$stack.loss,
               w = rep(c(2, 1, 1), 7))

# Each case: the data, the arguments of the fit (the formula first, or none
# for a design), and the fit of the whole for reference.
cases <- list(
  "swiss, a constraint, rows with names" = list(
    data = swiss, args = list(Fertility ~ Agriculture + Education + Catholic,
                              constraints = "Agriculture + Catholic = 0")),
  "stackloss, weights, NA omitted, an offset, a factor, two constraints" = list(
    data = stack, args = list(stack.loss ~ Air.Flow + Water.Temp + Acid.Conc. + g +
                                offset(Water.Temp / 10),
                              weights = quote(w), na.action = na.exclude,
                              constraints = c("gb = gc", "Air.Flow + Water.Temp = 2"))),
  "mtcars, an aliased column and a constraint on another" = list(
    data = mtcars, args = list(mpg ~ wt + hp + I(2 * wt) + qsec, weights = quote(carb),
                               constraints = "hp + qsec = 1")),
  "a design with weights and a constraint matrix" = list(
    data = design, args = list(NULL, constraints = structure(rbind(c(1, 0, 1)), d = 4))),
  "stackloss, inverse-variance weights, one of them 0, NA omitted" = list(
    data = transform(stack, w = replace(w, 3, 0)),
    args = list(stack.loss ~ Air.Flow + Acid.Conc., weights = quote(w),
                weight_type = "inverse_variance", constraints = "Air.Flow + Acid.Conc. = 1")),
  "a design, inverse-variance weights all 1" = list(
    data = design[1:2], args = list(NULL, weight_type = "inverse_variance")))

whole_fit <- function(case) {
  a <- case$args
  if (is.null(a[[1L]]))
    return(regfit.fit(case$data$x, case$data$y, case$data$w, C = a$constraints,
                      weight_type = if (is.null(a$weight_type)) "frequency" else a$weight_type))
  do.call(regfit, c(list(a[[1L]], case$data, model = FALSE), a[-1L]))
}

chunk_fit <- function(case, chunks) do.call(regfit_chunks, c(list(case$args[[1L]], chunks),
                                                             case$args[-1L]))

test_that("every chunking gives regfit's object, bit for bit", {
  for (name in names(cases)) {
    case <- cases[[name]]
    ref <- uncalled(whole_fit(case))
    n <- length(ref$y)
    if (!is.null(ref$na.action))
      n <- n + length(ref$na.action)
    for (size in seq_len(n))
      expect_identical(uncalled(chunk_fit(case, chunked(case$data, size))), ref,
                       label = sprintf("%s, chunks of %d", name, size))
    # The same through a function of reset, which each pass starts again.
    expect_identical(uncalled(chunk_fit(case, reader_of(chunked(case$data, 4L)))), ref,
                     label = sprintf("%s, read by a function", name))
  }
  fit <- regfit_chunks(mpg ~ wt + hp + I(2 * wt) + qsec, chunked(mtcars, 5L), weights = carb,
                       constraints = "hp + qsec = 1")
  expect_identical(names(coef(fit))[fit$aliased], "I(2 * wt)")
  # Each pass starts the chunks again: the first, one more for the aliased
  # column, and the residual pass.
  starts <- 0L
  read <- reader_of(chunked(mtcars, 5L))
  counted <- function(reset) {
    starts <<- starts + reset
    read(reset)
  }
  regfit_chunks(mpg ~ wt + hp + I(2 * wt) + qsec, counted, constraints = "hp + qsec = 1")
  expect_identical(starts, 3L)
  starts <- 0L
  regfit_chunks(mpg ~ wt + hp + qsec, counted, constraints = "hp + qsec = 1")
  expect_identical(starts, 2L)
  # Inverse-variance weights take a pass of their own, for their total.
  starts <- 0L
  regfit_chunks(mpg ~ wt + hp, counted, weights = carb, weight_type = "inverse_variance")
  expect_identical(starts, 3L)
  expect_identical(fit$call[[1L]], quote(regfit_chunks))
})

test_that("the fit's methods work as on regfit's", {
  case <- cases[[2L]]
  fit <- chunk_fit(case, chunked(case$data, 6L))
  ref <- whole_fit(case)
  expect_identical(predict(fit, stack[1:3, ], interval = "confidence"),
                   predict(ref, stack[1:3, ], interval = "confidence"))
  expect_identical(summary(fit)$coefficients, summary(ref)$coefficients)
  expect_identical(residuals(fit), residuals(ref))
  expect_identical(length(residuals(fit)), nrow(stack))
  expect_error(model.frame(fit), "keeps no model frame", class = "regfit_argument_error")
})

test_that("a CSV file read through a connection, in chunks", {
  path <- tempfile(fileext = ".csv")
  on.exit(unlink(path))
  write.csv(mtcars, path, row.names = FALSE)
  header <- names(read.csv(path, nrows = 1L))
  con <- NULL
  on.exit(if (!is.null(con)) close(con), add = TRUE)
  chunks <- function(reset) {
    if (reset) {
      if (!is.null(con)) close(con)
      con <<- file(path, "r")
      readLines(con, 1L)
      return(NULL)
    }
    lines <- readLines(con, 7L)
    if (length(lines)) read.csv(text = lines, header = FALSE, col.names = header)
  }
  fit <- regfit_chunks(mpg ~ wt + hp, chunks, weights = gear, constraints = "wt + hp = -3")
  ref <- regfit(mpg ~ wt + hp, read.csv(path), weights = gear, constraints = "wt + hp = -3",
                model = FALSE)
  expect_identical(uncalled(fit), uncalled(ref))
})

test_that("a failing problem is regfit's condition", {
  bad <- mtcars
  bad$wt[7] <- Inf
  bad$carb[3] <- NaN
  neg <- mtcars
  neg$carb[9] <- -1
  failing <- list(
    list(mpg ~ wt + hp, mtcars, constraints = c("wt + hp = 1", "3*wt + 3*hp = 2")),
    list(mpg ~ wt + hp, mtcars, constraints = c("wt = 1", "wt = 2")),
    list(mpg ~ wt + hp, bad),
    list(mpg ~ hp, bad, weights = quote(carb)),
    list(mpg ~ wt, neg, weights = quote(carb)),
    list(mpg ~ wt + hp + qsec, mtcars[1:2, ]),
    list(mpg ~ 0, mtcars),
    list(mpg ~ wt + I(2 * wt), mtcars, constraints = "I(2 * wt) = 1"),
    list(mpg ~ wt, mtcars, constraints = "weight = 2"),
    list(mpg ~ wt, transform(mtcars, none = 0), weights = quote(none),
         weight_type = "inverse_variance"))
  for (case in failing) {
    label <- deparse(case[[1L]])
    expected <- tryCatch(do.call(regfit, case), error = identity)
    for (size in c(1L, 3L, 32L)) {
      got <- tryCatch(do.call(regfit_chunks, c(case[1L], list(chunked(case[[2L]], size)),
                                               case[-(1:2)])), error = identity)
      expect_identical(class(got), class(expected), label = label)
      for (field in c("code", "argument", "row", "column", "value", "bound"))
        expect_identical(got[[field]], expected[[field]], label = paste(label, field))
    }
  }
  # The row among all the chunks' rows, named in the message as regfit names it.
  e <- expect_error(regfit_chunks(mpg ~ wt, chunked(neg, 4L), weights = carb),
                    "the weight is -1 in row 9 \\(\"Merc 230\"\\)", class = "regfit_argument_error")
  e <- expect_error(regfit_chunks(mpg ~ wt + hp, chunked(bad, 4L)),
                    'the regressor "wt" is Inf in row 7: regressors must be finite',
                    class = "regfit_not_finite")
})

test_that("chunks that do not agree are errors that say how", {
  # A character column makes each chunk's levels its own.
  letters3 <- data.frame(y = c(1, 2, 4, 3, 5, 7), x = c(1, 2, 3, 4, 5, 6),
                         g = c("a", "b", "a", "c", "b", "c"))
  expect_error(regfit_chunks(y ~ x + g, chunked(letters3, 2L)),
               "chunk 2 has the design columns .* where chunk 1 has .*levels",
               class = "regfit_mismatch")
  expect_error(regfit_chunks(NULL, list(list(x = cbind(a = 1:3, b = 4:6), y = 1:3),
                                        list(x = cbind(a = 1:3, c = 4:6), y = 1:3))),
               'chunk 2 has the design columns "a", "c" where chunk 1 has "a", "b"',
               class = "regfit_argument_error")
  chunks <- chunked(mtcars, 10L)
  # A function that does not start again: its second pass gives nothing.
  k <- 0L
  once <- function(reset) if (!reset && k < length(chunks)) chunks[[(k <<- k + 1L)]]
  expect_error(regfit_chunks(mpg ~ wt, once), "pass 2 gave 0 chunks where the first pass gave 4",
               class = "regfit_mismatch")
  # One that gives the chunks in another order the second time.
  passes <- 0L
  k <- 0L
  turned <- function(reset) {
    if (reset) {
      passes <<- passes + 1L
      k <<- 0L
    } else if (k < length(chunks)) {
      k <<- k + 1L
      chunks[[if (passes == 1L) k else length(chunks) + 1L - k]]
    }
  }
  expect_error(regfit_chunks(mpg ~ wt, turned), "chunk 1 of pass 2 is not chunk 1",
               class = "regfit_mismatch")
  expect_error(regfit_chunks(mpg ~ wt, mtcars), "'chunks' must be a list of chunks",
               class = "regfit_argument_error")
  expect_error(regfit_chunks(mpg ~ wt, list()), "gave no chunk", class = "regfit_argument_error")
  expect_error(regfit_chunks(mpg ~ wt, list(mtcars, "a")), "chunk 2 is character",
               class = "regfit_argument_error")
  expect_error(regfit_chunks(NULL, list(mtcars)), "chunk 1 is not a list\\(x = ",
               class = "regfit_argument_error")
  expect_error(regfit_chunks(NULL, list(design), weights = w), "'weights' is given without",
               class = "regfit_argument_error")
})

test_that("the accumulator's own codes reach R as conditions", {
  acc <- regfit:::new_accumulator(2L, NULL)
  x <- cbind(1, 1:3)
  y <- c(1, 3, 2)
  expect_identical(.Call(regfit:::C_regfit_r_acc_add, acc, 0, x, y, NULL), 0L)
  # Rows given again, or rows skipped, are out of order.
  for (first in c(0, 5)) {
    code <- .Call(regfit:::C_regfit_r_acc_add, acc, first, x, y, NULL)
    e <- expect_error(regfit:::check_result(code), class = "regfit_out_of_order")
    expect_identical(e$code, 20L)
  }
  # A residual pass over other rows than the first's.
  s <- .Call(regfit:::C_regfit_r_acc_solve, acc, matrix(0, 0L, 2L), numeric())
  expect_identical(s$code, 0L)
  e <- .Call(regfit:::C_regfit_r_acc_add_residuals, acc, 0, x[1:2, ], y[1:2], NULL, s$par,
             s$factors)
  expect_identical(e$code, 0L)
  f <- .Call(regfit:::C_regfit_r_acc_finish, acc, 0L)
  expect_error(regfit:::check_result(f$code), class = "regfit_mismatch")
  # A chunk of another width is refused before the library reads it.
  expect_identical(.Call(regfit:::C_regfit_r_acc_add, acc, 3, cbind(1, 1:3, 2), y, NULL), 8L)
  # Released, the pointer is a null accumulator, released again nothing.
  .Call(regfit:::C_regfit_r_acc_free, acc)
  .Call(regfit:::C_regfit_r_acc_free, acc)
  code <- .Call(regfit:::C_regfit_r_acc_add, acc, 3, x, y, NULL)
  expect_error(regfit:::check_result(code), class = "regfit_null_array")
  expect_identical(.Call(regfit:::C_regfit_r_acc_add, list(), 0, x, y, NULL), 9L)
})
