# Runs the package's tests (testthat) under R CMD check.
library(testthat)
library(regfit)

test_check("regfit")
