! fit_line.c in Fortran: fits y = b0 + b1*t through four points under b0 + b1 = 3 and prints
! the estimates, their standard errors without and under the constraint, and s2, as it does.
program fit_line
  use, intrinsic :: iso_c_binding, only: c_int, c_double, c_int64_t
  use regfit_c
  implicit none
  integer(c_int), parameter :: npt = 4, npr = 2, nc = 1, n = npr + nc
  ! Row k of x is the design row (1, t_k), column-major as every Fortran array; c*b = d.
  real(c_double), parameter :: x(npt, npr) = reshape([1, 1, 1, 1, 0, 1, 2, 3], [npt, npr])
  real(c_double), parameter :: y(npt) = [1, 3, 4, 8]
  real(c_double), parameter :: c(nc, npr) = reshape([1, 1], [nc, npr]), d(nc) = [3]
  real(c_double) :: par(n), a(n, n), resid(npt), s2, sumw, cov(npr, npr), cov_c(npr, npr)
  integer(c_int) :: code
  character(len=17) :: name
  integer :: j

  ! Unit weights (w left out); a keeps the factors that the covariances need.
  code = regfit_fit(REGFIT_COL_MAJOR, npt, npr, nc, x, npt, y, c=c, ldc=nc, d=d, par=par, &
                    a=a, lda=n, resid=resid, s2=s2, sumw=sumw)
  if (code == REGFIT_OK) &
    code = regfit_covariance(npr, nc, REGFIT_UNCONSTRAINED, par, a, n, s2, cov, npr)
  if (code == REGFIT_OK) &
    code = regfit_covariance(npr, nc, REGFIT_CONSTRAINED, par, a, n, s2, cov_c, npr)
  if (code /= REGFIT_OK) error stop regfit_string(regfit_strerror(code))
  do j = 1, npr
    write (name, '(a, i0, a)') 'estimate[', j - 1, ']'
    call show(name, par(j))
    write (name, '(a, i0, a)') 'se[', j - 1, ']'
    call show(name, sqrt(cov(j, j)))
    ! Where the constraint fixes b_j, rounding can leave its variance tiny and negative.
    write (name, '(a, i0, a)') 'se_constrained[', j - 1, ']'
    call show(name, sqrt(merge(0.0_c_double, cov_c(j, j), cov_c(j, j) <= 0)))
  end do
  call show('s2', s2)

contains

  ! NAME, the 64 bits of v in hex, and v, as fit_line.c prints them.
  subroutine show(name, v)
    character(len=*), intent(in) :: name
    real(c_double), intent(in) :: v
    character(len=17) :: label
    character(len=16) :: hex
    character(len=40) :: decimal
    integer :: i
    label = name
    write (hex, '(z16.16)') transfer(v, 0_c_int64_t)
    do i = 1, len(hex)  ! in lower case, as C's %llx
      if (hex(i:i) > '9') hex(i:i) = achar(iachar(hex(i:i)) + 32)
    end do
    write (decimal, '(f0.9)') v
    ! Fortran may leave out the zero before the point; C writes it.
    if (decimal(1:1) == '.') decimal = '0' // trim(decimal)
    if (decimal(1:2) == '-.') decimal = '-0' // trim(decimal(2:))
    print '(a, 1x, a, 1x, a)', label, hex, trim(decimal)
  end subroutine show

end program fit_line
