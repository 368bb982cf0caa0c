! The Fortran module's newer interfaces against the C library: the fit in a
! workspace of the program's (regfit_fit_work: the query, then the fit)
! gives regfit_fit's bits; regfit_predict without var gives the values it
! gives with var; the problem type reads a data file's ss where C puts it
! (regfit_statistics' ss of the same data) and its data_left after it; and
! regfit_report_is_result calls the line's report a result.  Run in the
! source tree; prints one line, exit status 1 on any difference.
program check_f90
  use, intrinsic :: iso_c_binding, only: c_int, c_double, c_int64_t, c_size_t, c_ptr, &
                                          c_null_ptr, c_loc, c_null_char, c_f_pointer
  use regfit_c
  implicit none
  integer(c_int), parameter :: npt = 4, npr = 2, nc = 1, n = npr + nc
  real(c_double), parameter :: x(npt, npr) = reshape([1, 1, 1, 1, 0, 1, 2, 3], [npt, npr])
  real(c_double), parameter :: y(npt) = [1, 3, 4, 8]
  real(c_double), parameter :: c(nc, npr) = reshape([1, 1], [nc, npr])
  real(c_double), parameter :: d(nc) = [3]
  real(c_double) :: par(n), a(n, n), resid(npt), s2, sumw
  real(c_double) :: wpar(n), wa(n, n), wresid(npt), ws2, wsumw
  real(c_double) :: yhat(npt), var(npt), values(npt), stats(0:REGFIT_NSTATS - 1)
  real(c_double) :: unit(npr, npr), b(npr), b_var(npr)
  real(c_double), allocatable, target :: work(:)
  integer(c_size_t) :: bytes
  type(regfit_problem) :: problem
  real(c_double), pointer :: py(:), pw(:)
  integer(c_int) :: is_result
  logical :: same
  integer :: j

  call check(regfit_fit(REGFIT_COL_MAJOR, npt, npr, nc, x, npt, y, c=c, ldc=nc, d=d, par=par, &
                        a=a, lda=n, resid=resid, s2=s2, sumw=sumw), "regfit_fit")
  bytes = 0
  call check(regfit_fit_work(REGFIT_COL_MAJOR, npt, npr, nc, x, npt, y, c=c, ldc=nc, d=d, &
                             par=wpar, a=wa, lda=n, resid=wresid, s2=ws2, sumw=wsumw, &
                             work=c_null_ptr, work_bytes=bytes), "regfit_fit_work (query)")
  allocate(work((bytes + 7) / 8))
  call check(regfit_fit_work(REGFIT_COL_MAJOR, npt, npr, nc, x, npt, y, c=c, ldc=nc, d=d, &
                             par=wpar, a=wa, lda=n, resid=wresid, s2=ws2, sumw=wsumw, &
                             work=c_loc(work), work_bytes=bytes), "regfit_fit_work")
  same = bits_equal(par, wpar) .and. bits_equal(resid, wresid) .and. &
         bits_equal([s2, sumw], [ws2, wsumw]) .and. bits_equal(reshape(a, [n * n]), &
                                                               reshape(wa, [n * n]))

  call check(regfit_predict(REGFIT_COL_MAJOR, npt, npr, nc, REGFIT_CONSTRAINED, x, npt, par, a, &
                            n, s2, yhat, var), "regfit_predict")
  call check(regfit_predict(REGFIT_COL_MAJOR, npt, npr, nc, REGFIT_CONSTRAINED, x, npt, par, a, &
                            n, s2, values), "regfit_predict (values)")
  same = same .and. bits_equal(yhat, values)

  call check(regfit_read_problem("examples/line-constrained.dat" // c_null_char, problem, &
                                 message_size=0_c_size_t), "regfit_read_problem")
  call c_f_pointer(problem%y, py, [problem%npt])
  call c_f_pointer(problem%w, pw, [problem%npt])
  call check(regfit_statistics(problem%npt, problem%npr, py, pw, s2, sumw, stats), &
             "regfit_statistics")
  same = same .and. bits_equal([problem%ss], [stats(REGFIT_STAT_SS)]) .and. &
         problem%data_left == 0
  call regfit_free_problem(problem)

  unit = 0
  do j = 1, npr
    unit(j, j) = 1
  end do
  call check(regfit_predict(REGFIT_COL_MAJOR, npr, npr, nc, REGFIT_UNCONSTRAINED, unit, npr, &
                            par, a, n, s2, b, b_var), "regfit_predict (unit vectors)")
  call check(regfit_predict(REGFIT_COL_MAJOR, npt, npr, nc, REGFIT_UNCONSTRAINED, x, npt, par, &
                            a, n, s2, yhat, var), "regfit_predict (rows)")
  call check(regfit_statistics(npt, npr, y, s2=s2, sumw=sumw, stats=stats), "regfit_statistics")
  call check(regfit_report_is_result(npt, npr, b, b_var, stats, resid, yhat, var, is_result), &
             "regfit_report_is_result")
  same = same .and. is_result == 1

  if (.not. same) then
    print '(a)', "FAIL: the Fortran interface gives other figures than the C library"
    stop 1
  end if
  print '(a)', "the Fortran interface gives the C library's bits"

contains

  logical function bits_equal(u, v)
    real(c_double), intent(in) :: u(:), v(:)
    bits_equal = all(transfer(u, 0_c_int64_t, size(u)) == transfer(v, 0_c_int64_t, size(v)))
  end function bits_equal

  subroutine check(code, what)
    integer(c_int), intent(in) :: code
    character(len=*), intent(in) :: what
    if (code /= REGFIT_OK) then
      print '(a, ": ", a)', what, regfit_string(regfit_strerror(code))
      stop 1
    end if
  end subroutine check

end program check_f90
