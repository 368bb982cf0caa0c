! Fits y = b0 + b1*t through four points under b0 + b1 = 3 with the C
! interface, from Fortran, and prints each figure: its name, its 64 bits in
! hex and its value.
program fit_line
  use, intrinsic :: iso_c_binding, only: c_int, c_double, c_int64_t
  use regfit_c
  implicit none
  integer(c_int), parameter :: npt = 4, npr = 2, nc = 1, n = npr + nc
  ! Row k of x is the design row (1, t_k): x(k, j) is regressor j of
  ! observation k, stored column-major as Fortran stores every array.
  real(c_double), parameter :: x(npt, npr) = reshape([1, 1, 1, 1, 0, 1, 2, 3], [npt, npr])
  real(c_double), parameter :: y(npt) = [1, 3, 4, 8]
  real(c_double), parameter :: c(nc, npr) = reshape([1, 1], [nc, npr])
  real(c_double), parameter :: d(nc) = [3]
  real(c_double) :: par(n), a(n, n), resid(npt), s2, sumw
  real(c_double) :: cov(npr, npr), cov_constrained(npr, npr), stats(0:REGFIT_NSTATS - 1)
  real(c_double) :: fitted(1), var(1), var_constrained(1)
  character(len=32) :: name
  integer :: j

  ! Unit weights (w left out); a holds the factors for what follows.
  call check(regfit_fit(REGFIT_COL_MAJOR, npt, npr, nc, x, npt, y, c=c, ldc=nc, d=d, &
                        par=par, a=a, lda=n, resid=resid, s2=s2, sumw=sumw), "regfit_fit")
  call check(regfit_covariance(npr, nc, REGFIT_UNCONSTRAINED, par, a, n, s2, cov, npr), &
             "regfit_covariance")
  call check(regfit_covariance(npr, nc, REGFIT_CONSTRAINED, par, a, n, s2, cov_constrained, &
                               npr), "regfit_covariance")
  call check(regfit_statistics(npt, npr, y, s2=s2, sumw=sumw, stats=stats), "regfit_statistics")
  ! The prediction at t = 3, the vector x(4, :) (one row of npr values),
  ! with its variance without and under the constraint.
  call check(regfit_predict(REGFIT_ROW_MAJOR, 1, npr, nc, REGFIT_UNCONSTRAINED, x(4, :), npr, &
                            par, a, n, s2, fitted, var), "regfit_predict")
  call check(regfit_predict(REGFIT_ROW_MAJOR, 1, npr, nc, REGFIT_CONSTRAINED, x(4, :), npr, &
                            par, a, n, s2, fitted, var_constrained), "regfit_predict")

  do j = 1, npr
    write (name, '(a, i0, a)') 'estimate[', j - 1, ']'
    call show(name, par(j))
    write (name, '(a, i0, a)') 'se[', j - 1, ']'
    call show(name, sqrt(cov(j, j)))
    write (name, '(a, i0, a)') 'se_constrained[', j - 1, ']'
    call show(name, sqrt(clamped(cov_constrained(j, j))))
  end do
  call show('multiplier[0]', par(npr + 1))
  call show('s2', s2)
  call show('rsq', stats(REGFIT_STAT_RSQ))
  call show('f', stats(REGFIT_STAT_F))
  call show('fitted[3]', fitted(1))
  call show('var[3]', var(1))
  call show('var_constrained[3]', var_constrained(1))

contains

  ! NAME, the 64 bits of v as 16 hex digits, and v with nine decimals, as
  ! C's printf("%-18s %016llx %.9f\n") prints them.
  subroutine show(name, v)
    character(len=*), intent(in) :: name
    real(c_double), intent(in) :: v
    character(len=18) :: padded
    character(len=16) :: hex
    character(len=64) :: decimal
    integer :: i
    padded = name
    write (hex, '(z16.16)') transfer(v, 0_c_int64_t)
    do i = 1, len(hex)
      if (hex(i:i) >= 'A' .and. hex(i:i) <= 'F') hex(i:i) = achar(iachar(hex(i:i)) + 32)
    end do
    write (decimal, '(f0.9)') v
    ! Fortran may leave out the zero before the point; C writes it.
    if (decimal(1:1) == '.') decimal = '0' // decimal(:len(decimal) - 1)
    if (decimal(1:2) == '-.') decimal = '-0' // decimal(2:len(decimal) - 1)
    print '(a, 1x, a, 1x, a)', padded, hex, trim(decimal)
  end subroutine show

  subroutine check(code, what)
    integer(c_int), intent(in) :: code
    character(len=*), intent(in) :: what
    if (code /= REGFIT_OK) then
      print '(a, ": ", a)', what, regfit_string(regfit_strerror(code))
      stop 1
    end if
  end subroutine check

  ! A variance under the constraints, ready for its square root: along a
  ! direction they fix, rounding leaves a tiny value of either sign.
  function clamped(var) result(v)
    real(c_double), intent(in) :: var
    real(c_double) :: v
    v = var
    if (var <= 0) v = 0
  end function clamped

end program fit_line
