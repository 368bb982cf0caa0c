# Constraints on the coefficients, C %*% b = d: from a matrix whose columns
# are named like the coefficients, or from equations such as "x1 + x2 = 3".

# The constraints as list(C, d): C an nc x npr matrix with the coefficient
# names as its column names, d its nc values.  constraints is NULL, a
# character vector of equations, a numeric matrix (or a named numeric
# vector, one constraint), columns matched to the coefficients by name (or
# by position when unnamed and one for each coefficient); d is the values,
# by default attr(constraints, "d") (that name exactly: attr() would take
# "dim" for it), and zeros when that is absent too.
constraint_system <- function(constraints, d, names, call = sys.call(-1L)) {
  npr <- length(names)
  if (is.null(constraints) || length(constraints) == 0L && NROW(constraints) == 0L) {
    if (!is.null(d) && length(d) > 0L)
      stop_argument("'d' is given without constraints", call = call)
    return(list(C = matrix(0, 0L, npr, dimnames = list(NULL, names)), d = numeric()))
  }
  if (is.character(constraints)) {
    if (!is.null(d))
      stop_argument("'d' is given with constraints as equations, which hold their values",
                    call = call)
    system <- equations_system(constraints, names, call)
  } else {
    system <- matrix_system(constraints,
                            if (is.null(d)) attr(constraints, "d", exact = TRUE) else d,
                            names, call)
  }
  # Without parameters there is nothing to check: the library refuses the
  # count.
  if (npr == 0L) system else check_constraints(system, call)
}

# A numeric matrix (or named vector) of constraints, with its values d.
matrix_system <- function(C, d, names, call) {
  if (is.data.frame(C))
    C <- as.matrix(C)
  if (is.numeric(C) && is.null(dim(C)))
    C <- matrix(C, 1L, dimnames = list(NULL, names(C)))
  if (!is.matrix(C) || !(is.numeric(C) || is.logical(C)))
    stop_argument("'constraints' must be a numeric matrix or a character vector of ",
                  "equations, not ", class(C)[1L], call = call)
  nc <- nrow(C)
  full <- matrix(0, nc, length(names), dimnames = list(rownames(C), names))
  if (is.null(colnames(C))) {
    if (ncol(C) != length(names))
      stop_argument("the constraint matrix has ", ncol(C), " unnamed columns for ",
                    length(names), " coefficients: name its columns like the coefficients",
                    call = call)
    full[] <- C
  } else {
    unknown <- setdiff(colnames(C), names)
    if (length(unknown))
      stop_argument(unknown_names_message(unknown, names), call = call)
    if (anyDuplicated(colnames(C)))
      stop_argument("the constraint matrix names a coefficient twice: ",
                    colnames(C)[anyDuplicated(colnames(C))], call = call)
    full[, colnames(C)] <- C
  }
  if (is.null(d))
    d <- numeric(nc)
  if (!is.numeric(d) || length(d) != nc || !is.null(dim(d)) && length(dim(d)) > 1L &&
      min(dim(d)) > 1L)
    stop_argument("'d' must be a numeric vector of ", nc,
                  " values, one for each constraint", call = call)
  list(C = full, d = as.double(d))
}

unknown_names_message <- function(unknown, names) {
  paste0("unknown coefficient name", if (length(unknown) > 1L) "s", " ",
         paste0('"', unknown, '"', collapse = ", "), " in the constraints; ",
         "the coefficients are ", paste0('"', names, '"', collapse = ", "))
}

# Every coefficient and value finite (before the fit, so that a constraint
# that is not is named by its equation without a fit; the library's
# diagnosis would find it first too), and each constraint with a
# coefficient that is not zero.
check_constraints <- function(system, call) {
  C <- system$C
  storage.mode(C) <- "double"
  # The first constraint with a value that is not finite, its d before its
  # coefficients, as the diagnosis looks.
  bad <- cbind(!is.finite(system$d), !is.finite(C))
  q <- which(rowSums(bad) > 0L)[1L]
  if (!is.na(q)) {
    d <- system$d[q]
    if (!is.finite(d))
      stop_not_finite(paste0(constraint_label(C, q), " has the value ", d,
                             ": constraints must be finite"), "d", q, NA, d, call = call)
    j <- which(bad[q, -1L])[1L]
    stop_not_finite(paste0(constraint_label(C, q), " has the coefficient ", C[q, j], " for ",
                           colnames(C)[j], ": constraints must be finite"),
                    "C", q, j, C[q, j], call = call)
  }
  zero <- which(rowSums(C != 0) == 0L)
  if (length(zero))
    stop_argument(constraint_label(C, zero[1L]), " has no coefficient that is not zero",
                  call = call)
  list(C = C, d = system$d)
}

# Equations "a*name + ... = ..." as rows of C and values d, the equations
# the row names, each read by the C interface's one reader of them
# (regfit_parse_constraint: its grammar and its words, numbers correctly
# rounded); what it finds wrong is an error 'constraint "TEXT": REASON'.
equations_system <- function(equations, names, call) {
  if (anyNA(equations))
    stop_argument("a constraint equation is NA", call = call)
  rows <- lapply(equations, function(text) {
    r <- .Call(C_regfit_r_parse_constraint, text, names)
    if (r$code == REGFIT_BAD_EQUATION)
      stop_argument("constraint \"", text, "\": ", r$message, call = call)
    check_result(r$code, call)
    r
  })
  C <- matrix(vapply(rows, `[[`, numeric(length(names)), "coefficients"),
              ncol = length(names), byrow = TRUE, dimnames = list(equations, names))
  list(C = C, d = vapply(rows, `[[`, 0, "value"))
}
