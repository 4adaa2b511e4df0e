! The same system from Fortran: DGESV as LAPACK declares it.
program lapack_dgesv
  implicit none
  double precision :: a(3, 3), b(3, 2)
  integer :: ipiv(3), info, i
  a = reshape([0d0, 1d0, 2d0, 1d0, 1d0, 1d0, 2d0, 1d0, 3d0], [3, 3])
  b = reshape([8d0, 6d0, 13d0, 3d0, 2d0, 7d0], [3, 2])
  call dgesv(3, 2, a, 3, ipiv, b, 3, info)
  if (info /= 0) stop 1
  do i = 1, 3
    print '(2es25.17)', b(i, :)
  end do
end program lapack_dgesv
